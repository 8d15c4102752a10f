// A lumet instance over a described device, with short forms for its values.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "asmm_iinstance.h"
#include "asmm_printers.h"
#include "asmmdb_sys.h"
#include "sample_writer.h"
#include "test_support.h"

using enum IASMMDB_PARSE_SECTION_TYPE;
using enum IASMMDB::BIT_VALUE;

// Bit values are written as in the builders' patterns: - unset, l and h weak, 0 and 1 strong.
inline constexpr std::string_view VALUE_CHARACTERS = "-lh01";

inline IASMMDB::BIT_VALUE value_of(char character) {
  return static_cast<IASMMDB::BIT_VALUE>(VALUE_CHARACTERS.find(character));
}

// The first digit is bit 0.
CVTL_BOOL_VECTOR vector_of(std::string_view digits);

std::string values_of(const ASMM_IBITS& bits);

// Every bit of a section by linear offset: 0, 1, or x where it is not defined.
std::string contents_of(const ASMM_ISECTOR& sector, SAMPLE_KIND kind);

template <class VALUE>
std::string printed(const VALUE& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// The device "tiny", with the sector type "default" at CORE (0, 0) and nothing in it.
SAMPLE_DEVICE empty_device();

class MODEL : NOT_COPYABLE {
 public:
  explicit MODEL(const SAMPLE_DEVICE& description);
  ~MODEL();

  ASMMDB_SYMBOL symbol(std::string_view name) const { return m_factory->get_symbols().find(name); }
  const ASMMDB_ITYPE_FACTORY& factory() const { return *m_factory; }
  ASMM_IINSTANCE& instance() { return *m_instance; }
  ASMM_IVALUE_FACTORY& values() { return m_instance->get_value_factory(); }
  ASMM_IASSEMBLER& assembler() { return m_instance->get_assembler(); }
  ASMM_IDEVICE& device() { return *m_device; }

  // Gives a CORE sector all of its sections. Their value bytes start as `fill`.
  ASMM_ISECTOR& attach(int x = 0, int y = 0, std::uint8_t fill = 0);

  // One text for each attribute: a setting's name, a vector's digits, or "" to leave it as it starts.
  std::unique_ptr<ASMM_IATTRIBUTES> attributes(std::string_view block, const std::vector<std::string>& settings = {});
  std::unique_ptr<ASMM_IBITS> bits(std::string_view block, std::string_view pattern = {});
  std::unique_ptr<ASMM_IABITS> abits(std::string_view block);

  ASMM_CONFLICTS convert(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits, bool check_defined = true);
  ASMM_CONFLICTS place(std::string_view uid, const ASMM_IBITS& bits, ASMM_ISECTOR& sector);

  // What has been written to the database's warning stream.
  std::string warnings() const { return m_warnings.str(); }

 private:
  std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_factory;
  std::unique_ptr<ASMM_IINSTANCE> m_instance;
  std::unique_ptr<ASMM_IDEVICE> m_device;
  std::deque<std::vector<std::uint8_t>> m_buffers;
  std::ostringstream m_warnings;
};

// Writes down what it hears, a line for each call.
class RECORDING_LISTENER final : public ASMM_IBIT_LISTENER {
 public:
  void bit_listen(ASMMDB_SYMBOL sector, ASMMDB_SYMBOL bit, IASMMDB::BIT_VALUE value, ASMMDB_TYPE_DPOS position,
                  int region, bool used) override {
    record(sector, bit, VALUE_CHARACTERS[value], position, region, used);
  }
  void begin_block_listen(ASMMDB_SYMBOL sector, ASMMDB_SYMBOL uid, int region, bool used) override {
    record("begin", sector, uid, region, used);
  }
  void end_block_listen(ASMMDB_SYMBOL uid) override { record("end", uid); }

  const std::vector<std::string>& calls() const { return m_calls; }

 private:
  template <class FIRST, class... REST>
  void record(const FIRST& first, const REST&... rest) {
    m_calls.push_back((printed(first) + ... + (' ' + printed(rest))));
  }

  std::vector<std::string> m_calls;
};

// Somebody else's implementation of named bits, for which lumet has no fast path.
class FORWARDED_BITS final : public ASMM_IBITS {
 public:
  explicit FORWARDED_BITS(ASMM_IBITS& bits) : m_bits(bits) {}

  const ASMMDB_ITYPE_BITS& get_type() const override { return m_bits.get_type(); }
  bool get_bit(int index) const override { return m_bits.get_bit(index); }
  void set_bit(int index, bool value) override { m_bits.set_bit(index, value); }
  bool is_used(int index) const override { return m_bits.is_used(index); }
  void init(IASMMDB::BIT_VALUE value) override { m_bits.init(value); }
  IASMMDB::BIT_VALUE get_value(int index) const override { return m_bits.get_value(index); }
  void set_value(int index, IASMMDB::BIT_VALUE value, bool used) override { m_bits.set_value(index, value, used); }

 private:
  ASMM_IBITS& m_bits;
};

// Attributes as a design has them: some are undefined or unused, and a vector may have any size.
class DESIGN_ATTRIBUTES final : public ASMM_IATTRIBUTES {
 public:
  struct SETTING {
    ASMMDB_SYMBOL m_enum;
    CVTL_BOOL_VECTOR m_bits;
    CVTL_BOOL_VECTOR m_used_mask;
    bool m_is_used = true;
    bool m_is_defined = true;
  };

  DESIGN_ATTRIBUTES(const MODEL& model, std::string_view block)
      : m_type(model.factory().get_blocks().find(model.symbol(block))->get_attributes()), m_settings(m_type.size()) {}

  SETTING& operator[](int index) { return m_settings.at(index); }

  const ASMMDB_ITYPE_ATTRIBUTES& get_type() const override { return m_type; }
  bool is_defined(int index) const override { return m_settings.at(index).m_is_defined; }
  ASMMDB_SYMBOL get_enum(int index) const override { return m_settings.at(index).m_enum; }
  void set_enum(int index, ASMMDB_SYMBOL value) override { m_settings.at(index).m_enum = value; }
  const CVTL_BOOL_VECTOR& get_bits(int index) const override { return m_settings.at(index).m_bits; }
  void set_bits(int index, const CVTL_BOOL_VECTOR& bits) override { m_settings.at(index).m_bits = bits; }
  bool is_custom_used(int index) const override { return m_settings.at(index).m_is_used; }
  CVTL_BOOL_VECTOR is_direct_used(int index) const override { return m_settings.at(index).m_used_mask; }

 private:
  const ASMMDB_ITYPE_ATTRIBUTES& m_type;
  std::vector<SETTING> m_settings;
};
