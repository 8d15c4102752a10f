// The configuration bits that play a part of their own in regions, by block type: those that a value drives while the
// design model tags it with a PR category, and those that a lender lends to its borrowers. They are collected once per
// assembly from the intents of the design's device, and only read afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asmmdb_values.h"
#include "dbcm_intent.h"

class ASMM_IINSTANCE;
class DBCM_DEVICE;

// The categories that the design model gives values, in its namespace DBCM_CATEGORY_NAMESPACE.
namespace ASM2_DBCM_SYM {

extern const CVSYM FREEZE;
extern const CVSYM FREEZE_RAM;
extern const CVSYM FREEZE_ROWCLK;
extern const CVSYM HSLP;
extern const CVSYM LATCHOFF;
extern const CVSYM LUTRAM;
extern const CVSYM LUTRAM_PREV;
extern const CVSYM POWERDOWN;
extern const CVSYM PRECFG;
extern const CVSYM BYPASS;
extern const CVSYM BYPASS_HIGH;
extern const CVSYM STATIC;

// Of these only the bits that the value drives to a strong one are collected.
extern const std::vector<CVSYM> HIGH_BIT_TYPES;

// Of these every bit of the attribute is.
extern const std::vector<CVSYM> BIT_TYPES;

}  // namespace ASM2_DBCM_SYM

// What a lender lends. The bits are named as the lender's block type names them.
class ASM2_IREGIONS_LENT_BITS {
 public:
  // Empty for a block type that lends nothing.
  virtual const std::vector<ASMMDB_SYMBOL>& get_lent_bits(ASMMDB_SYMBOL block_type) const = 0;

  // The null symbol for a block that borrows from none.
  virtual DBCM_SYMBOL get_lender_uid(DBCM_SYMBOL uid) const = 0;

 protected:
  ~ASM2_IREGIONS_LENT_BITS() = default;
};

class ASM2_IREGIONS_BCM_BITS {
 public:
  // PR collects PR bits and lent bits, ASD lent bits only.
  enum INFO_TYPE : std::uint32_t { PR = 0, ASD = 1 };

  // By category. A bit may stand in a list twice, when two values of one attribute carry its category.
  using PR_BITS = std::map<CVSYM, std::vector<ASMMDB_SYMBOL>>;

  virtual ~ASM2_IREGIONS_BCM_BITS() = default;

  // Whether some value of some block type carried the category.
  virtual bool has_pr_bits(CVSYM category) const = 0;

  // Empty when the block type or the category has none.
  virtual const std::vector<ASMMDB_SYMBOL>& get_pr_bit_list(ASMMDB_SYMBOL block_type, CVSYM category) const = 0;

  // Null, after a debug line, for a block type that has no PR attribute.
  virtual const PR_BITS* get_pr_bits(ASMMDB_SYMBOL block_type) const = 0;

  // Null when the host has no bundle of the design model's device data, which knows the lenders.
  virtual const ASM2_IREGIONS_LENT_BITS* get_lent_bits() const = 0;
};

// The family of the instance's type factory, in lower case.
std::string asm2_get_family(ASMM_IINSTANCE& instance);

// It keeps the device data of the host's bundle, which must outlive it. On Velshar an ASD object collects the PR bits
// too, since its power tiles need the HSLP bits.
std::unique_ptr<ASM2_IREGIONS_BCM_BITS> vantor_create_pr_bcm_bits(const DBCM_DEVICE& device, ASMM_IINSTANCE& instance,
                                                                  ASM2_IREGIONS_BCM_BITS::INFO_TYPE type);
