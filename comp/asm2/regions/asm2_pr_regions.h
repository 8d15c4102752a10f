// The regions of partial reconfiguration, with their PR masks, their security data and their mask files.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asm2_ibit_listener.h"
#include "asm2_iproject_revision_info.h"
#include "cfg_setting.h"
#include "regions/asm2_iregions.h"

class ASM2_IDEVICE;
class ASM2_IPARTITIONS;
class ASM2_ITYPE_DEVICE;
class FIO_PATH;
class POF_ISECTORS;
class PRSEC_IVECTORS;

// Read where each kind of mask file is written, and where the security vectors are assembled.
inline const CFG_SWITCH ASM2_PR_DUMP_MASKS{
    "asm2_pr_dump_masks", false,
    "Beside each PR mask file, also writes its masks as SOFs of the device's CORE sectors."};

struct ASM2_PRMASK_TYPE {
  static constexpr std::size_t COUNT = 11;

  // ERAM for INIT_RAM, and CRAM for the others.
  static IASMMDB_PARSE_SECTION_TYPE get_nspace(ASM2_PRMASK_KIND kind);

  // In lower case, such as "init_ram"; "<UNDEFINED>" for a value that is no kind.
  static const char* get_name(ASM2_PRMASK_KIND kind);
};

// Takes the security vectors of one sector.
class ASM2_REGIONS_IVECTOR_LISTENER {
 public:
  virtual ~ASM2_REGIONS_IVECTOR_LISTENER() = default;

  // Anything but one or two CRAM bits of the region is an input error.
  virtual void add_vector(const ASMMDB_TYPE_DPOS* positions, int count) = 0;
};

// The operations that write or read a PR mask need the region to hold that kind.
class ASM2_IPR_REGION_SECTOR : public ASM2_IREGION_SECTOR {
 public:
  virtual bool get_pr_bit(ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS position) const = 0;
  virtual void set_pr_bit(ASM2_PRMASK_KIND kind, ASMMDB_TYPE_DPOS position, bool value) = 0;

  // Fills the block's areas, and gives the number of their bits. A block that the sector lacks is an input error.
  virtual unsigned set_pr_bits(ASM2_PRMASK_KIND kind, ASMMDB_SYMBOL block_uid, bool value) = 0;

  // Writes those of the named bits that belong to the region, and gives their number. With a strong value, a bit that
  // does not belong to it is an input error.
  virtual unsigned set_pr_bits(ASM2_PRMASK_KIND kind, ASMMDB_SYMBOL block_uid,
                               const std::vector<ASMMDB_SYMBOL>& bit_names, IASMMDB::BIT_VALUE value) = 0;

  // Null for a kind that the region does not hold, or whose section the sector lacks. In the static region and at a
  // hole it throws std::out_of_range.
  virtual ASMM_IMASK* get_pr_mask(ASM2_PRMASK_KIND kind) const = 0;

  // Both are null in a region without security data.
  virtual const PRSEC_IVECTORS* get_vectors() const = 0;
  virtual ASM2_REGIONS_IVECTOR_LISTENER* get_vector_listener() = 0;
};

// A new region gets its masks from one call of `initialize` or of `allocate`.
class ASM2_IPR_REGION : public ASM2_IREGION {
 public:
  using PRMASK_TYPE = ASM2_PRMASK_KIND;
  using REGION_REVISION = ASM2_IPROJECT_REVISION_INFO::REGION_REVISION;

  // Clear masks of its own, to read a file into.
  virtual void allocate(ASMM_IDEVICE& device) = 0;

  // Empty security data, in place of any that it had. Given a device, the region also keeps masks of the vectors' bits
  // for the debug dumps. Not for Velshar.
  virtual void allocate_security(ASMM_IDEVICE* device) = 0;

  // Borrows the listener's masks of a partition.
  virtual void initialize(ASMM_IDEVICE& device, const ASM2_IBIT_LISTENER::IMASKS& masks, int index) = 0;

  // As `get_sector`.
  virtual ASM2_IPR_REGION_SECTOR& get_pr_sector(POF_SECTOR_TYPE type, int x0, int x1) = 0;
  virtual ASM2_IPR_REGION_SECTOR& get_pr_sector(int x0, int x1) = 0;

  // The readers take the file's masks, name and security data, and give its sectors; a Velshar MSF has none. A file
  // that is unreadable, damaged, of another kind or of another device is an input error.
  //
  // The writers post ASM2_FAILED_TO_WRITE_FILE and answer false when they fail. In the second generation they hand the
  // file's digest to the image's project, and a reconfigurable region without security data has no MSF: that is false
  // without a message.
  virtual std::unique_ptr<POF_ISECTORS> read_msf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) = 0;
  [[nodiscard]] virtual bool write_msf(ASM2_IDEVICE& device, const FIO_PATH& path) const = 0;
  virtual std::unique_ptr<POF_ISECTORS> read_pmsf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) = 0;
  [[nodiscard]] virtual bool write_pmsf(ASM2_IDEVICE& device, const FIO_PATH& path) const = 0;

  // The kinds that it holds, which depend on the family. Only the static region holds none.
  virtual const std::set<PRMASK_TYPE>& get_pr_masks() const = 0;
  virtual const std::string& get_name() const = 0;

  // The record is borrowed. For a region with security data, one without a `prpof_hash` is an input error.
  virtual void set_revision(const REGION_REVISION* revision) = 0;
  virtual const REGION_REVISION* get_revision() const = 0;
};

// Region 0 is the static one.
class ASM2_IPR_REGIONS : public ASM2_IREGIONS {
 public:
  virtual ASM2_IPR_REGION& get_pr_region(int index) = 0;

  // An allocated region outside the set, to read a base revision's file into. It shares the set's parsed format files.
  virtual std::unique_ptr<ASM2_IPR_REGION> create_reference_region(ASMM_IDEVICE& device, const std::string& name,
                                                                   bool is_static) const = 0;
};

// One region for each PR partition, over the listener's masks, which must outlive the set.
std::unique_ptr<ASM2_IPR_REGIONS> vantor_create_pr_regions(ASMM_IDEVICE& device,
                                                           const ASM2_IBIT_LISTENER::IMASKS& masks,
                                                           const ASM2_IPARTITIONS& partitions);

// A set of allocated regions without names.
std::unique_ptr<ASM2_IPR_REGIONS> vantor_create_empty_regions(ASMM_IDEVICE& device, int count);

// A region of the device's generation, without masks.
std::unique_ptr<ASM2_IPR_REGION> vantor_create_pr_region(const ASMMDB_ITYPE_DEVICE& type_device,
                                                         const std::string& name, bool is_static);

// A reference file is read only for a region of its own part, by any name that the catalogue gives it. Any other, of
// another device or another part of this one, is an input error that names the file and both parts.
void asm2_check_file_device(const std::string& file_part, const ASM2_ITYPE_DEVICE& type_device,
                            const std::string& path);
