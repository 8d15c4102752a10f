#pragma once

#include <memory>
#include <vector>

#include "asmm_iinstance.h"

// The built-in converter, which works from the device database's attribute-to-bits tables. After set_instance any
// thread may call it.
class ASMM_IA2BS {
 public:
  virtual ~ASMM_IA2BS() = default;

  virtual void set_instance(ASMM_IINSTANCE& instance) = 0;

  // See ASMM_IASSEMBLER::attributes_to_bits.
  virtual void attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits, ASMM_CONFLICTS& conflicts,
                                  bool check_defined) = 0;

  virtual const std::vector<ASMMDB_SYMBOL>& get_bit_names_from_attribute_name(ASMMDB_SYMBOL block,
                                                                              ASMMDB_SYMBOL attribute) const = 0;

  // The setting that matches these states of the attribute's bits, or 0.
  virtual ASMMDB_SYMBOL get_custom_attribute_value(ASMMDB_SYMBOL block, ASMMDB_SYMBOL attribute,
                                                   const std::vector<bool>& bits) = 0;
};

std::unique_ptr<ASMM_IA2BS> lumet_create_a2bs();
