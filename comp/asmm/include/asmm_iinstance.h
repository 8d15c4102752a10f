// The entry to lumet, the model that turns attribute settings into the bits of sector memories.
//
// Input errors leave these interfaces as MSG_USER_ERROR, and indexes out of range as std::out_of_range.
#pragma once

#include <string>
#include <vector>

#include "asmm_conflicts.h"
#include "asmm_ibit_listener.h"
#include "asmm_idevice.h"
#include "asmm_ivalues.h"
#include "export_sys.h"

class ASMM_IINSTANCE;

// What a caller may supply.
struct ASMM_IEXTERNALS {
  // A converter to use in place of the device database's tables. lumet itself calls only the first two operations.
  class CORVANE_EXPORT IATTRIBUTES_TO_BITS {
   public:
    virtual ~IATTRIBUTES_TO_BITS() = default;

    // Called once, when the instance is made.
    virtual void set_instance(ASMM_IINSTANCE& instance) = 0;

    virtual void attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits) = 0;

    // The bits that an attribute drives.
    virtual std::vector<ASMMDB_SYMBOL> get_bit_names_from_attribute_name(ASMMDB_SYMBOL block,
                                                                         ASMMDB_SYMBOL attribute) = 0;

    // The settings of an enumeration that give those bits these states.
    virtual std::vector<ASMMDB_SYMBOL> get_custom_attribute_values(ASMMDB_SYMBOL block, ASMMDB_SYMBOL attribute,
                                                                   const std::vector<bool>& bits) = 0;
  };
};

// Makes values, which the caller owns. Any thread may call it.
class CORVANE_EXPORT ASMM_IVALUE_FACTORY {
 public:
  virtual ~ASMM_IVALUE_FACTORY() = default;

  // Null for a symbol that names no block type. Asking for the abits of a type that has none is an internal error.
  virtual ASMM_IATTRIBUTES* create_empty_attributes(ASMMDB_SYMBOL block) = 0;
  virtual ASMM_IBITS* create_empty_bits(ASMMDB_SYMBOL block) = 0;
  virtual ASMM_IABITS* create_empty_abits(ASMMDB_SYMBOL block) = 0;

  // A device with no section attached. An unknown one is an input error.
  virtual ASMM_IDEVICE* create_device(ASMMDB_SYMBOL device) = 0;

  // Whether it names a block type that has abits.
  virtual bool is_block_has_bits(ASMMDB_SYMBOL block) = 0;
};

// Conflicts are no failures: the earlier value stays and a record is appended to `conflicts`, which must be given.
// Several threads may convert and place at once, each with bits, a list and sectors of its own.
class CORVANE_EXPORT ASMM_IASSEMBLER {
 public:
  virtual ~ASMM_IASSEMBLER() = default;

  // Applies the attributes, in order, on top of what `bits` holds: a strong value replaces a weak one, and opposite
  // values of one strength conflict. An unset attribute is skipped with a warning, and with `check_defined` an
  // undefined one too. A setting that the attribute does not have is an input error.
  virtual void attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts,
                                  bool check_defined) = 0;

  // Through the external converter; an input error for an instance that has none.
  virtual void attributes_to_bits_deprecated(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits) = 0;

  virtual void bits_to_abits(const ASMM_IBITS& bits, ASMM_IABITS& abits) = 0;

  // add_bits_to_sector with the CORE sector (0, 0).
  virtual void add_bits_to_device(ASMMDB_SYMBOL uid, const ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts,
                                  ASMM_IDEVICE& device) = 0;

  // Writes the bits into every placed block of the uid, by the rule of ASMM_ISECTOR::set_value. A uid that the sector
  // lacks, or has with another block type, is an input error.
  virtual void add_bits_to_sector(ASMMDB_SYMBOL uid, const ASMM_IBITS& bits, ASMM_CONFLICTS* conflicts,
                                  ASMM_IDEVICE& device, ASMM_ISECTOR& sector) = 0;

  // A report of the conflicts that these attributes and bits led to. The device may be null.
  virtual std::string explain_conflict(const ASMM_IATTRIBUTES& attributes, const ASMM_IBITS& bits,
                                       const ASMM_CONFLICTS& conflicts, const ASMM_IDEVICE* device) const = 0;

  // The caller owns the listener, and removes it with null.
  virtual void set_listener(ASMM_IBIT_LISTENER* listener) = 0;
  virtual ASMM_IBIT_LISTENER* get_listener() = 0;
};

class CORVANE_EXPORT ASMM_IINSTANCE {
 public:
  virtual ~ASMM_IINSTANCE() = default;

  virtual const ASMMDB_ITYPE_FACTORY& get_type_factory() = 0;
  virtual ASMM_IASSEMBLER& get_assembler() = 0;
  virtual ASMM_IVALUE_FACTORY& get_value_factory() = 0;
};

// The caller owns the instance. The type factory and the converter must outlive it.
CORVANE_EXPORT ASMM_IINSTANCE* lumet_create_iinstance(const ASMMDB_ITYPE_FACTORY& type_factory);
CORVANE_EXPORT ASMM_IINSTANCE* lumet_create_iinstance_deprecated(const ASMMDB_ITYPE_FACTORY& type_factory,
                                                                 ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter);
