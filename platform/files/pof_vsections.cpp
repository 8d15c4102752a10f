/*
 * Prints the types and subtypes of vsections by name, hashes them and copies a set of them. A
 * vsection's hash is the signed sum of its bytes, and a set's hash adds those up and folds the
 * total to 32 bits. The copying constructor reads its source through the interface alone, so it
 * accepts any implementation.
 */
#include "pof_vsections.h"

#include <ostream>

#include "gen_enum.h"
#include "gen_string.h"
#include "pof_sums.h"

BOOST_DESCRIBE_ENUM(POF_IVSECTION::TYPE, T_FIRMWARE, T_OPTIONS, T_TRACELET_DEBUG, T_ENCRYPTED_IP, T_BITSTREAM,
                    T_SECURITY, T_TENREL, T_PROGRAMMING_SEQUENCE, T_ACR)
BOOST_DESCRIBE_ENUM(POF_IVSECTION::SUBTYPE, FIRMWARE_CODE, FIRMWARE_DATA, FIRMWARE_CALCODE, OPTIONS_GENERIC,
                    OPTIONS_PARTIAL_RECONFIG, TRACELET_GENERIC, ENCRYPTED_IP_GENERIC, BITSTREAM_BOOTLOADER,
                    SECURITY_PARTIAL_RECONFIG, TENREL_SEINFO, TENREL_SEBRAM, PROGRAMMING_SEQUENCE, ACR_CONFIGURATION)

namespace {

template <class ENUM>
std::ostream& print_name(std::ostream& out, ENUM value) {
  const std::string_view name = gen_enum_name(value);
  return out << (name.empty() ? "NO_SUCH_TYPE" : name);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const POF_IVSECTION::TYPE& type) { return print_name(out, type); }

std::ostream& operator<<(std::ostream& out, const POF_IVSECTION::SUBTYPE& subtype) {
  // Scripts know both kinds of calibration code by one name.
  using SUBTYPE = POF_IVSECTION::SUBTYPE;
  return print_name(out, subtype == SUBTYPE::FIRMWARE_CALCODE2 ? SUBTYPE::FIRMWARE_CALCODE : subtype);
}

std::uint64_t POF_IVSECTION::hash64() const { return pof_signed_sum(gen_as_bytes(get_data())); }

// Addition makes the result independent of the order of the vsections.
std::uint32_t POF_IVSECTIONS::hash32() const {
  std::uint64_t sum = 0;
  for (std::size_t index = 0; index < get_n_vsections(); ++index) {
    sum += get_vsection(index).hash64();
  }
  // Folds the high half into the low one. A total of 5 stays 5, while -2, held as
  // 0xFFFFFFFFFFFFFFFE, gives 0xFFFFFFFF ^ 0xFFFFFFFE = 1.
  return static_cast<std::uint32_t>((sum >> 32) ^ sum);
}

// Appends in the order of the source, so an index means the same vsection in both.
POF_VSECTIONSD::POF_VSECTIONSD(const POF_IVSECTIONS& source) {
  m_vsections.reserve(source.get_n_vsections());
  for (std::size_t index = 0; index < source.get_n_vsections(); ++index) {
    const POF_IVSECTION& vsection = source.get_vsection(index);
    m_vsections.emplace_back(vsection.get_name(), vsection.get_type(), vsection.get_subtype(), vsection.get_data(),
                             vsection.get_tag());
  }
}
