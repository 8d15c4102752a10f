// The answers to DURL queries.
#pragma once

#include <ostream>
#include <string_view>

#include "asmmdb_sys.h"
#include "scripting/asm2_istate.h"

// Where an operation takes a device and a handle, the query means one of them: the other is null, or NO_HANDLE.
class ASM2_IURL_PRINT {
 public:
  // Also the value that marks a PLACE as belonging to the database, which print_sector_bit tests
  // to choose between block and value.
  static constexpr int NO_HANDLE = -1;

  virtual void print_devices() = 0;
  virtual void print_parts() = 0;

  virtual void print_device(const char* device) = 0;
  virtual void print_device_blocks(const char* device) = 0;
  virtual void print_device_dimensions(const char* device) = 0;
  virtual void print_device_info(const char* device) = 0;
  virtual void print_device_json(const char* device) = 0;
  virtual void print_device_parts(const char* device) = 0;

  virtual void print_block(const char* device, const char* block) = 0;
  virtual void print_block_attributes(const char* device, const char* block) = 0;
  virtual void print_block_bits(const char* device, const char* block) = 0;
  virtual void print_block_uids(const char* device, const char* block) = 0;
  virtual void print_block_aliases(const char* device, const char* block) = 0;
  virtual void print_block_abits(const char* device, const char* block) = 0;

  // Writes the same information and dimensions as for a device, but finds the device type through
  // the open image.
  virtual void print_sof(int handle) = 0;

  // Every addressable bit of the uid.
  virtual void print_uid(const char* device, int handle, const char* uid) = 0;
  // Its bits or its attributes: the one called `name`, or all when that is null.
  virtual void print_uid(const char* device, int handle, const char* uid, bool bits, const char* name) = 0;

  // A single offset within the section. The 2d form takes data and address instead and leads to
  // the same kind of answer.
  virtual void print_sector_1d(const char* device, int handle, const char* sector_type, int x, int y,
                               const char* section, int offset) = 0;
  virtual void print_sector_2d(const char* device, int handle, const char* sector_type, int x, int y,
                               const char* section, int first, int second) = 0;

  virtual void print_metadata_fields(int handle) = 0;
  virtual void print_metadata_field(int handle, const char* name) = 0;

  // Called when the query fits no pattern; it writes the query and the help text.
  virtual void no_match() = 0;

 protected:
  // Protected and not virtual: the object cannot be deleted through this interface, and whoever
  // holds the concrete class destroys it.
  ~ASM2_IURL_PRINT() = default;
};

// Writes the answers to the stream of the current query. Stream and query text are members, so one
// object handles one query at a time, and begin_query has to come before any print call. The
// definitions are divided by subject: devices and block types in asm2_url_database.cpp, uids,
// positions and open images in asm2_url_bits.cpp, and no_match in asm2_url.cpp.
class ASM2_URL_PRINT final : public ASM2_IURL_PRINT {
 public:
  // The help text is kept as a view, so its characters have to outlive this object; a string
  // literal does.
  ASM2_URL_PRINT(ASM2_ISTATE& state, std::string_view help) : m_state(state), m_help(help) {}

  // Both must stay valid until the answer is written.
  void begin_query(std::ostream* out, const char* query) {
    // Only the pointers are stored. They remain after the answer, until the next query replaces
    // them.
    m_out = out;
    m_query = query;
  }

  void print_devices() override;
  void print_parts() override;
  void print_device(const char* device) override;
  void print_device_blocks(const char* device) override;
  void print_device_dimensions(const char* device) override;
  void print_device_info(const char* device) override;
  void print_device_json(const char* device) override;
  void print_device_parts(const char* device) override;
  void print_block(const char* device, const char* block) override;
  void print_block_attributes(const char* device, const char* block) override;
  void print_block_bits(const char* device, const char* block) override;
  void print_block_uids(const char* device, const char* block) override;
  void print_block_aliases(const char* device, const char* block) override;
  void print_block_abits(const char* device, const char* block) override;
  void print_sof(int handle) override;
  void print_uid(const char* device, int handle, const char* uid) override;
  void print_uid(const char* device, int handle, const char* uid, bool bits, const char* name) override;
  void print_sector_1d(const char* device, int handle, const char* sector_type, int x, int y, const char* section,
                       int offset) override;
  void print_sector_2d(const char* device, int handle, const char* sector_type, int x, int y, const char* section,
                       int first, int second) override;
  void print_metadata_fields(int handle) override;
  void print_metadata_field(int handle, const char* name) override;
  void no_match() override;

 private:
  // Defined in asm2_url_database.cpp, which is the only place that needs its contents.
  struct ATTRIBUTES_STATISTICS;

  // The sector that a query is about, in the database or in an open image.
  struct PLACE {
    // NO_HANDLE when the query is about the database; otherwise the open image from which bit
    // values are read.
    int handle;
    const ASMMDB_ITYPE_DEVICE& type_device;
    // A reference, like the two beside it: a place owns nothing and must not outlive the function
    // that built it.
    const ASMMDB_ITYPE_SECTOR_ID& id;
    const ASMMDB_ITYPE_SECTOR& sector;
  };

  // Each throws MSG_USER_ERROR for a name that is unknown.
  const ASMMDB_ITYPE_FACTORY& get_factory(const char* device) const;
  // The default suits queries that name a device. With a null device the handle has to be that of
  // an open image.
  const ASMMDB_ITYPE_DEVICE& get_type_device(const char* device, int handle = NO_HANDLE) const;
  static const ASMMDB_ITYPE_BLOCK& get_block(const ASMMDB_ITYPE_FACTORY& factory, const char* block);
  static PLACE get_place(const ASMMDB_ITYPE_DEVICE& type_device, int handle, const ASMMDB_ITYPE_SECTOR_ID& id);

  template <class BODY>
  void print_group(const char* title, BODY body) {
    *m_out << title << " = {\n";
    // The body writes to the same stream, so its output lands between the braces. If it throws,
    // the closing brace is not written.
    body();
    *m_out << "}\n";
  }

  void print_info(const ASMMDB_ITYPE_DEVICE& type_device);
  void print_dimensions(const ASMMDB_ITYPE_DEVICE& type_device);
  void print_blocks(const char* device);
  void print_abit(const ASMMDB_ITYPE_ABIT& abit);
  // The part after the legend, from the opening brace to the closing one.
  void print_block_aliases_body(const char* device, const char* block);

  // A null `name` means all attributes of the block.
  void print_uid_attributes(const char* device, int handle, const char* uid, const ASMMDB_ITYPE_BLOCK& block,
                            ASMMDB_SYMBOL name);
  void print_uid_attribute(const char* device, int handle, const char* uid, const char* attribute);
  // True when the bit called `name` was found in this placed block, so that no other needs to be asked.
  bool print_uid_bits(const char* device, const PLACE& place, const ASMMDB_ITYPE_PBLOCK& pblock, ASMMDB_SYMBOL name);
  // The form depends on `device`: null gives the value in the open image, otherwise the position
  // of the bit.
  void print_uid_bit(const char* device, const PLACE& place, const ASMMDB_ITYPE_PBLOCK& pblock,
                     const ASMMDB_ITYPE_ABIT& abit);
  void print_sector_bit(const PLACE& place, ASMMDB_TYPE_DPOS position);
  void print_device_position(const PLACE& place, ASMMDB_TYPE_DPOS position);
  // Gives 1 or 0, or X for a bit that the image leaves undefined. It needs a place with a real
  // handle.
  char get_value_character(const PLACE& place, ASMMDB_TYPE_DPOS position) const;

  ASM2_ISTATE& m_state;
  // Null until the first begin_query. The print functions dereference it without a check.
  std::ostream* m_out = nullptr;
  ASMMDB_ITYPE_FACTORY_REGISTRY& m_registry = asmmdb_get_type_factory_registry();
  std::string_view m_help;
  // Used by no_match alone, to repeat the query in its message.
  const char* m_query = nullptr;
};
