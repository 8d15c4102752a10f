// BCM-to-bits: turns the attribute values of one block into a bit image, by tables of its own. It shares neither data
// nor code with lumet's conversion, so that each can be checked against the other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cvtl_bool_vector.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Follows the device's lower-case name in the name of its file.
inline constexpr char BCM2BITS_FILE_SUFFIX[] = "_bcm2bits.pb";

enum BCM2BITS_BIT_TYPE {
  BCM2BITS_STRONG_0 = 0,
  BCM2BITS_STRONG_1 = 1,
  BCM2BITS_UNDRIVEN = 2,
  BCM2BITS_WEAK_0 = 3,
  BCM2BITS_WEAK_1 = 4,
};

// The table of one block type. Attributes go by their flat names ("mux__select"). Their values carry the attribute's
// path in upper case ("MUX__LEFT"), except ON, OFF, TRUE, FALSE, ENABLE and DISABLE.
class BCM2BITS_BLOCK_TYPE {
 public:
  struct SETTING {
    std::string name;
    std::vector<BCM2BITS_BIT_TYPE> levels;  // one for each driven bit
  };

  struct ATTRIBUTE {
    std::string name;
    std::vector<std::uint32_t> bits;     // the positions in the bit image that it drives
    std::vector<SETTING> settings;       // of an enumeration
    std::vector<std::uint32_t> sources;  // of a bit vector: for each driven bit, the bit of the value that it takes
  };

  std::string name;
  std::vector<ATTRIBUTE> attributes;   // by position in the block
  std::vector<std::string> bit_names;  // by position in the bit image

  // The bits that an attribute drives; none for an unknown attribute.
  std::vector<std::string> get_bit_names(std::string_view attribute) const;

  // The values that agree with a pattern of one 0 or 1 for each of those bits. An undriven bit agrees with both.
  std::vector<std::string> get_matching_values(std::string_view attribute, const std::vector<int>& pattern) const;
};

// The attribute values of one block, by position. A position outside the block throws std::out_of_range.
class BCM2BITS_INSTANCE {
 public:
  struct VALUE {
    std::string symbol;
    CVTL_BOOL_VECTOR bits;
  };

  explicit BCM2BITS_INSTANCE(const BCM2BITS_BLOCK_TYPE& type) : m_type(type), m_values(type.attributes.size()) {}

  const BCM2BITS_BLOCK_TYPE& get_type() const { return m_type; }
  const std::vector<VALUE>& get_values() const { return m_values; }

  void set_symbol_value(int position, std::string value) { at(position).symbol = std::move(value); }
  void set_bitvec_value(int position, const CVTL_BOOL_VECTOR& value) { at(position).bits = value; }

 private:
  VALUE& at(int position) { return m_values.at(static_cast<std::size_t>(position)); }

  const BCM2BITS_BLOCK_TYPE& m_type;
  std::vector<VALUE> m_values;
};

// By position.
using BCM2BITS_BIT_IMAGE = std::vector<BCM2BITS_BIT_TYPE>;

class BCM2BITS_CONVERTER {
 public:
  // Strong beats weak, and an attribute without a value drives nothing. Throws MSG_USER_ERROR for a value that the
  // attribute does not have, and when two attributes drive one bit to opposite values of one strength.
  void convert(const BCM2BITS_INSTANCE& instance, BCM2BITS_BIT_IMAGE& image) const;
};

// Reads a device's file on first use. The manager and its converter may be used by several threads
// at once; an instance or an image by one at a time. The manager must outlive its instances.
class BCM2BITS_FACTORY_MANAGER {
 public:
  BCM2BITS_FACTORY_MANAGER();
  ~BCM2BITS_FACTORY_MANAGER();

  // Owned by the manager.
  const BCM2BITS_CONVERTER& create_converter() const { return m_converter; }

  BCM2BITS_BIT_IMAGE create_bit_image() const { return {}; }

  // Family and device match without regard to case; the instance's name plays no part. Throws MSG_USER_ERROR when the
  // family has no such device, its file cannot be read, or it has no table for the block type.
  BCM2BITS_INSTANCE create_bcm_instance(std::string_view instance_name, const std::string& block_type,
                                        const std::string& family, const std::string& device);

 private:
  class DEVICES;

  std::unique_ptr<DEVICES> m_devices;
  BCM2BITS_CONVERTER m_converter;
};

CORVANE_PLATFORM_END
