// The inner loop of the BCM step.
#pragma once

#include <memory>
#include <unordered_map>

#include "assemble/asm2_bcm_assemble_counts.h"
#include "assemble/asm2_dbcm.h"

class ASM2_IBIT_LISTENER;

// What the workers of one step share. Settings and special names are looked up here, once.
struct ASM2_BCM_JOB {
  ASM2_BCM_JOB(ASMM_IINSTANCE& instance, const ASM2_DBCM& design, ASMM_IDEVICE& target,
               ASM2_IBIT_LISTENER* bit_listener, bool compare_converters);

  ASMM_IASSEMBLER& assembler;
  ASMM_IVALUE_FACTORY& value_factory;
  const ASM2_DBCM& dbcm;
  ASMM_IDEVICE& device;
  ASM2_IBIT_LISTENER* listener;
  bool compare;
  bool populate_missing_attributes;
  bool print_conflicts;  // and go on

  // The one block type whose undefined attributes are left out, and get no defaults.
  ASMMDB_SYMBOL partial_type;
  std::vector<ASMMDB_SYMBOL> skipped_types;
};

// Assembles whole sectors on one thread. It takes no shared lock, and reuses its buffers from block to block.
class ASM2_BCM_WORKER {
 public:
  explicit ASM2_BCM_WORKER(const ASM2_BCM_JOB& job) : m_job(job) {}

  void assemble_sector(const DBCM_SECTOR& source, ASMM_ISECTOR& sector);

  const ASM2_BCM_COUNTS& get_counts() const { return m_counts; }

 private:
  void assemble_instance(ASM2_DBCM::INSTANCE& cursor, ASMM_ISECTOR& sector);
  bool is_valid_attributes(ASMMDB_SYMBOL type, ASM2_DBCM_ATTRIBUTES& attributes) const;
  const ASMM_IBITS& convert(ASMMDB_SYMBOL type, const ASMM_IATTRIBUTES& attributes);
  void compare_bits_deprecated(const ASM2_DBCM::INSTANCE& cursor, const ASMM_IBITS& bits) const;
  void place(const ASM2_DBCM::INSTANCE& cursor, const ASMM_IBITS& bits, ASMM_ISECTOR& sector);
  void explain_conflicts(const ASMM_IATTRIBUTES& attributes, const ASMM_IBITS& bits);

  const ASM2_BCM_JOB& m_job;
  std::unordered_map<ASMMDB_SYMBOL, std::unique_ptr<ASMM_IBITS>> m_bits;  // by block type
  ASMM_CONFLICTS m_conflicts;
  ASM2_BCM_COUNTS m_counts;
};
