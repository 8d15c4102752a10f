// The design model's device data: what holds for every design on a device.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "dbcm_intent.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Follows the device's lower-case name in the name of its file.
inline constexpr char DBCM_INTENTS_FILE_SUFFIX[] = "_intents.pb";

// The content of a device's intents file. Immutable, and safe to read from many threads.
class DBCM_DEVICE_ASM_DATA {
 public:
  // A single routing setting that lies outside the attributes of the block that owns it.
  struct RPI_KEY {
    DBCM_SYMBOL owner;
    std::string uid;     // the routing element, as the device database names it
    std::string signal;  // the bit of that element
  };

  // The data of a device that has no block types.
  DBCM_DEVICE_ASM_DATA() = default;

  // Throws MSG_USER_ERROR, naming the file, when it is missing, damaged or contradicts itself.
  explicit DBCM_DEVICE_ASM_DATA(const std::string& path);

  // Null for a block type without an intent.
  const DBCM_INTENT* get_intent(DBCM_SYMBOL block_type) const;
  const DBCM_FLAT_INTENT* get_flat_intent(DBCM_SYMBOL block_type) const;

  const std::map<std::int64_t, RPI_KEY>& get_rpi_table() const { return m_rpi_table; }

  // The null symbol for a block that borrows from none.
  DBCM_SYMBOL lookup_lender_uid(DBCM_SYMBOL borrower) const;

 private:
  struct BLOCK_TYPE {
    std::unique_ptr<DBCM_INTENT> intent;
    DBCM_FLAT_INTENT flat_intent;
  };

  std::unordered_map<DBCM_SYMBOL, BLOCK_TYPE> m_block_types;
  std::map<std::int64_t, RPI_KEY> m_rpi_table;
  std::unordered_map<DBCM_SYMBOL, DBCM_SYMBOL> m_lenders;
};

// The device data of the design that the host is working on.
class DBCM_BUNDLE {
 public:
  explicit DBCM_BUNDLE(std::shared_ptr<const DBCM_DEVICE_ASM_DATA> asm_data) : m_asm_data(std::move(asm_data)) {}

  const DBCM_DEVICE_ASM_DATA& get_asm_data() const { return *m_asm_data; }

 private:
  std::shared_ptr<const DBCM_DEVICE_ASM_DATA> m_asm_data;
};

class DBCM_BUNDLE_SINGLETON {
 public:
  // Null until the host sets one.
  static const DBCM_BUNDLE* get_bundle();

  // The host keeps the bundle alive until it sets another, or null.
  static void set_bundle(const DBCM_BUNDLE* bundle);
};

CORVANE_PLATFORM_END
