// Virtual sections: named records of bytes that travel in a programming file beside the configuration bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class POF_IVSECTION {
 public:
  // A file may hold values of both that have no name here.
  enum class TYPE : std::uint32_t {
    T_FIRMWARE,
    T_OPTIONS,
    T_TRACELET_DEBUG,
    T_ENCRYPTED_IP,
    T_BITSTREAM,
    T_SECURITY,
    T_TENREL,
    T_PROGRAMMING_SEQUENCE,
    T_ACR,
  };

  enum class SUBTYPE : std::uint32_t {
    FIRMWARE_CODE = 0,
    FIRMWARE_DATA = 1,
    FIRMWARE_CALCODE = 2,
    FIRMWARE_CALCODE2 = 3,
    OPTIONS_GENERIC = 10,
    OPTIONS_PARTIAL_RECONFIG = 11,
    TRACELET_GENERIC = 20,
    ENCRYPTED_IP_GENERIC = 30,
    BITSTREAM_BOOTLOADER = 40,
    SECURITY_PARTIAL_RECONFIG = 50,
    TENREL_SEINFO = 60,
    TENREL_SEBRAM = 61,
    PROGRAMMING_SEQUENCE = 63,
    ACR_CONFIGURATION = 80,
  };

  static constexpr std::uint16_t NO_TAG = 0xFFFF;
  static constexpr std::uint16_t TRACELET_DEBUG_FILES_TAG = 0x24;

  virtual ~POF_IVSECTION() = default;

  virtual const std::string& get_name() const = 0;
  virtual TYPE get_type() const = 0;
  virtual SUBTYPE get_subtype() const = 0;
  virtual const std::string& get_data() const = 0;
  virtual std::uint16_t get_tag() const = 0;

  // The sum of the data's bytes, each taken as signed.
  virtual std::uint64_t hash64() const;
};

// Both print "NO_SUCH_TYPE" for a value that has no name.
std::ostream& operator<<(std::ostream& out, const POF_IVSECTION::TYPE& type);
std::ostream& operator<<(std::ostream& out, const POF_IVSECTION::SUBTYPE& subtype);

// An ordered list, in which names may repeat.
class POF_IVSECTIONS {
 public:
  virtual ~POF_IVSECTIONS() = default;

  virtual std::size_t get_n_vsections() const = 0;
  // Throws std::out_of_range past the end.
  virtual const POF_IVSECTION& get_vsection(std::size_t index) const = 0;

  // The two halves of the sum of all `hash64` values, combined by exclusive or.
  virtual std::uint32_t hash32() const;
};

// A virtual section whose data is held elsewhere and must outlive it.
class POF_VSECTION final : public POF_IVSECTION {
 public:
  POF_VSECTION(std::string name, TYPE type, SUBTYPE subtype, const std::string& data, std::uint16_t tag = NO_TAG)
      : m_name(std::move(name)), m_type(type), m_subtype(subtype), m_data(&data), m_tag(tag) {}
  POF_VSECTION(std::string name, TYPE type, SUBTYPE subtype, std::string&& data, std::uint16_t tag = NO_TAG) = delete;

  const std::string& get_name() const override { return m_name; }
  TYPE get_type() const override { return m_type; }
  SUBTYPE get_subtype() const override { return m_subtype; }
  const std::string& get_data() const override { return *m_data; }
  std::uint16_t get_tag() const override { return m_tag; }

 private:
  std::string m_name;
  TYPE m_type;
  SUBTYPE m_subtype;
  const std::string* m_data;
  std::uint16_t m_tag;
};

// A list of such sections.
class POF_VSECTIONS : public POF_IVSECTIONS {
 public:
  std::size_t get_n_vsections() const override { return m_vsections.size(); }
  const POF_VSECTION& get_vsection(std::size_t index) const override { return m_vsections.at(index); }

  void reserve(std::size_t count) { m_vsections.reserve(count); }
  void add_vsection(POF_VSECTION vsection) { m_vsections.push_back(std::move(vsection)); }
  void clear() { m_vsections.clear(); }

 private:
  std::vector<POF_VSECTION> m_vsections;
};

// A list that owns the data of its sections.
class POF_VSECTIONSD final : public POF_IVSECTIONS {
 public:
  class POF_VSECTIOND final : public POF_IVSECTION {
   public:
    POF_VSECTIOND(std::string name, TYPE type, SUBTYPE subtype, std::string data, std::uint16_t tag = NO_TAG)
        : m_name(std::move(name)), m_type(type), m_subtype(subtype), m_data(std::move(data)), m_tag(tag) {}

    const std::string& get_name() const override { return m_name; }
    TYPE get_type() const override { return m_type; }
    SUBTYPE get_subtype() const override { return m_subtype; }
    const std::string& get_data() const override { return m_data; }
    std::uint16_t get_tag() const override { return m_tag; }

    void set_data(std::string data) { m_data = std::move(data); }

   private:
    std::string m_name;
    TYPE m_type;
    SUBTYPE m_subtype;
    std::string m_data;
    std::uint16_t m_tag;
  };

  POF_VSECTIONSD() = default;
  // A deep copy.
  explicit POF_VSECTIONSD(const POF_IVSECTIONS& source);

  std::size_t get_n_vsections() const override { return m_vsections.size(); }
  const POF_VSECTIOND& get_vsection(std::size_t index) const override { return m_vsections.at(index); }
  POF_VSECTIOND& get_vsection(std::size_t index) { return m_vsections.at(index); }

  void add_vsection(POF_VSECTIOND vsection) { m_vsections.push_back(std::move(vsection)); }

 private:
  std::vector<POF_VSECTIOND> m_vsections;
};

CORVANE_PLATFORM_END
