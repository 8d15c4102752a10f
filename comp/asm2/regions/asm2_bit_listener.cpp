/*
 * Records which configuration bits the blocks of each partition write, as masks kept by core
 * sector, section kind and partition. The constructor builds the clear masks, one grid for PR
 * partitions and one for ASD partitions. begin_block_listen then picks the masks of one block,
 * which find_block_masks looks up once and caches, and holds them in m_current. bit_listen and
 * stretch_listen mark bits there until end_block_listen drops it, so a bit that comes while no
 * block is open is ignored. The filled grids are read through get_pr_masks and get_asd_masks,
 * which give null for a kind without partitions.
 */
#include "regions/asm2_bit_listener.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <unordered_map>
#include <vector>

#include "asm2_idevice.h"
#include "asm2_ipartitions.h"
#include "asmm_idevice.h"
#include "asmm_iinstance.h"
#include "asmmdb_device.h"
#include "cvtl_bits.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_bit_listener");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using MASKS = std::vector<std::unique_ptr<ASMM_IMASK>>;  // by partition; null where the sector lacks the section

// One clear mask for each partition, or none when the sector lacks the section.
MASKS create_masks(const ASMM_ISECTOR& sector, IASMMDB_PARSE_SECTION_TYPE kind, unsigned count) {
  // The vector starts as `count` null pointers and keeps that length even where the section is
  // missing. So mask_of can tell a missing section, which gives null, from a partition out of
  // range, which asserts.
  MASKS masks(count);
  const ASMMDB_ITYPE_SECTOR* type = sector.get_type_ptr();
  if (type != nullptr && type->get_bounds().is_defined(kind)) {
    for (std::unique_ptr<ASMM_IMASK>& mask : masks) {
      // The vector owns the mask from here on, so its bytes live as long as the sector's entry in
      // the grid.
      mask.reset(sector.create_mask(kind));
    }
  }
  return masks;
}

ASMM_IMASK* mask_of(const MASKS& masks, unsigned partition) {
  ASM2_ASSERT(partition < masks.size(), "partition < masks.size()");
  return masks[partition].get();
}

// A PR partition's blocks may write CRAM, ERAM and HIPI bits.
class PR_SECTOR_MASKS final : public ASM2_IBIT_LISTENER::ISECTOR_MASKS {
 public:
  // The order is a contract: a kind's index here is also its index in BLOCK_MASKS::pr, when
  // find_block_masks fills that array and when the listen methods look a kind up. A new kind needs
  // a case in of() and a larger array there as well.
  static constexpr std::array KINDS{CRAM, ERAM, HIPI};

  PR_SECTOR_MASKS(const ASMM_ISECTOR& sector, unsigned count)
      : m_cram_masks(create_masks(sector, CRAM, count)),
        m_eram_masks(create_masks(sector, ERAM, count)),
        m_hipi_masks(create_masks(sector, HIPI, count)) {}

  // Null has two causes: a kind that is not kept here, or a sector without that section. The mask
  // can be written although the method is const, and the listener relies on that.
  ASMM_IMASK* get_mask(IASMMDB_PARSE_SECTION_TYPE kind, unsigned partition) const override {
    const MASKS* masks = of(kind);
    return masks == nullptr ? nullptr : mask_of(*masks, partition);
  }
  // Counts partitions, not masks that exist: a sector without the section still gives the full
  // count for its kind, and only a foreign kind gives 0.
  unsigned get_n_masks(IASMMDB_PARSE_SECTION_TYPE kind) const override {
    const MASKS* masks = of(kind);
    return masks == nullptr ? 0 : static_cast<unsigned>(masks->size());
  }

 private:
  const MASKS* of(IASMMDB_PARSE_SECTION_TYPE kind) const {
    switch (kind) {
      case CRAM:
        return &m_cram_masks;
      case ERAM:
        return &m_eram_masks;
      case HIPI:
        return &m_hipi_masks;
      default:
        return nullptr;
    }
  }

  MASKS m_cram_masks;
  MASKS m_eram_masks;
  MASKS m_hipi_masks;
};

// An ASD partition records only the CRAM bits that the design relies on.
class ASD_SECTOR_MASKS final : public ASM2_IBIT_LISTENER::ISECTOR_MASKS {
 public:
  ASD_SECTOR_MASKS(const ASMM_ISECTOR& sector, unsigned count) : m_cram_masks(create_masks(sector, CRAM, count)) {}

  ASMM_IMASK* get_mask(IASMMDB_PARSE_SECTION_TYPE kind, unsigned partition) const override {
    return kind == CRAM ? mask_of(m_cram_masks, partition) : nullptr;
  }
  unsigned get_n_masks(IASMMDB_PARSE_SECTION_TYPE kind) const override {
    return kind == CRAM ? static_cast<unsigned>(m_cram_masks.size()) : 0;
  }

 private:
  MASKS m_cram_masks;
};

// The masks of every CORE sector of the device, for one kind of partition.
template <class SECTOR_MASKS>
class ASM2_BIT_LISTENER_MASKS final : public ASM2_IBIT_LISTENER::IMASKS {
 public:
  ASM2_BIT_LISTENER_MASKS(ASMM_IDEVICE& device, unsigned count) : m_type_device(device.get_type()) {
    // The grid is stored by x0 first, then x1. A core grid of 2 by 3 becomes two columns of three
    // sectors, each of which holds `count` masks for each of its kinds.
    const ASMMDB_TYPE_GRID_SIZE size = m_type_device.get_sectors().get_grid_size(POF_SECTOR_TYPE::CORE);
    m_grid.resize(static_cast<std::size_t>(size.m_num_x0));
    for (int x0 = 0; x0 < size.m_num_x0; ++x0) {
      // With the room reserved, emplace_back builds each sector's masks in place and does not have
      // to move the earlier ones as the column grows.
      m_grid[static_cast<std::size_t>(x0)].reserve(static_cast<std::size_t>(size.m_num_x1));
      for (int x1 = 0; x1 < size.m_num_x1; ++x1) {
        m_grid[static_cast<std::size_t>(x0)].emplace_back(device.get_sector(POF_SECTOR_TYPE::CORE, x0, x1, {}), count);
      }
    }
  }

  const ASMMDB_ITYPE_DEVICE& get_type_device() const override { return m_type_device; }

  // Null for a sector that is not CORE, which callers take as nothing to record. A place outside
  // the core grid asserts instead.
  const SECTOR_MASKS* get_sector_masks(POF_SECTOR_TYPE type, int x0, int x1) const override {
    if (type != POF_SECTOR_TYPE::CORE) {
      return nullptr;
    }
    ASM2_ASSERT(x0 >= 0 && static_cast<std::size_t>(x0) < m_grid.size(), "x0 < m_grid.size()");
    const std::vector<SECTOR_MASKS>& column = m_grid[static_cast<std::size_t>(x0)];
    ASM2_ASSERT(x1 >= 0 && static_cast<std::size_t>(x1) < column.size(), "x1 < m_grid[x0].size()");
    return &column[static_cast<std::size_t>(x1)];
  }

 private:
  const ASMMDB_ITYPE_DEVICE& m_type_device;
  std::vector<std::vector<SECTOR_MASKS>> m_grid;
};

class ASM2_BIT_LISTENER final : public ASM2_IBIT_LISTENER {
 public:
  ASM2_BIT_LISTENER(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance, const ASM2_IPARTITIONS& pr_partitions,
                    const ASM2_IPARTITIONS& asd_partitions);

  IMASKS* get_pr_masks() override { return m_pr_masks.get(); }
  IMASKS* get_asd_masks() override { return m_asd_masks.get(); }

  void begin_block_listen(ASMMDB_SYMBOL sector_instance, ASMMDB_SYMBOL block, int region, bool used) override;
  void end_block_listen(ASMMDB_SYMBOL block) override;
  void bit_listen(ASMMDB_SYMBOL sector_instance, ASMMDB_SYMBOL bit_name, IASMMDB::BIT_VALUE value,
                  ASMMDB_TYPE_DPOS position, int region, bool used) override;
  bool hears_stretches() const override { return true; }
  void stretch_listen(ASMMDB_SYMBOL sector_instance, IASMMDB_PARSE_SECTION_TYPE kind, std::uint32_t first,
                      std::uint32_t length, std::uint64_t offered, std::uint64_t used) override;

 private:
  // A mask's bytes, written in place, as every bit of every placed block comes by. Without the mask, nothing.
  class MASK_BITS {
   public:
    MASK_BITS() = default;
    explicit MASK_BITS(const ASMM_IMASK* mask)
        : m_data(mask != nullptr ? mask->get_data() : nullptr), m_width(mask != nullptr ? mask->get_width() : 0) {}

    // The offset and the width both count bits. The check comes before the write because the bytes
    // are reached by a bare pointer, which knows no end.
    void set(std::uint32_t offset) const {
      if (m_data != nullptr) {
        ASM2_ASSERT(offset < m_width, "offset < m_width");
        cvtl_set_bit(m_data, offset, true);
      }
    }

    // Bit first + k for each bit k of `bits`.
    void set_all(std::uint32_t first, std::uint64_t bits) const {
      if (m_data != nullptr) {
        // Each turn takes the lowest set bit and then clears it, so the loop runs once for each
        // set bit rather than 64 times. With first = 100 and bits = 0b1010 it sets offsets 101 and
        // 103.
        for (; bits != 0; bits &= bits - 1) {
          set(first + static_cast<std::uint32_t>(std::countr_zero(bits)));
        }
      }
    }

   private:
    std::uint8_t* m_data = nullptr;
    unsigned m_width = 0;
  };

  // Where a block's bits go. Blocks are placed again and again, so each is looked up once.
  struct BLOCK_MASKS {
    std::array<MASK_BITS, 3> pr{};  // CRAM, ERAM, HIPI
    std::vector<MASK_BITS> asd;     // CRAM
  };

  const BLOCK_MASKS& find_block_masks(ASMMDB_SYMBOL block);

  // The two grids own the bytes that m_blocks points into. They are made once, in the constructor,
  // and must not be replaced while cached entries exist.
  std::unique_ptr<ASM2_BIT_LISTENER_MASKS<PR_SECTOR_MASKS>> m_pr_masks;
  std::unique_ptr<ASM2_BIT_LISTENER_MASKS<ASD_SECTOR_MASKS>> m_asd_masks;
  ASMM_IINSTANCE& m_instance;
  const ASM2_IPARTITIONS& m_pr_partitions;
  const ASM2_IPARTITIONS& m_asd_partitions;

  // References to the elements of an unordered_map survive a rehash, so m_current stays valid as
  // more blocks are added.
  std::unordered_map<ASMMDB_SYMBOL, BLOCK_MASKS> m_blocks;
  // Null while no block is open. A block outside every partition has an entry too, with nothing to
  // write to.
  const BLOCK_MASKS* m_current = nullptr;
};

ASM2_BIT_LISTENER::ASM2_BIT_LISTENER(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance,
                                     const ASM2_IPARTITIONS& pr_partitions, const ASM2_IPARTITIONS& asd_partitions)
    : m_instance(instance), m_pr_partitions(pr_partitions), m_asd_partitions(asd_partitions) {
  ASMM_IDEVICE& asmm_device = device.get_asmm_idevice(instance);
  // Without partitions the grid stays null, and find_block_masks then skips that kind. It must,
  // since a partition list may refuse every question but its count.
  if (const int count = pr_partitions.get_npartitions(); count > 0) {
    m_pr_masks = std::make_unique<ASM2_BIT_LISTENER_MASKS<PR_SECTOR_MASKS>>(asmm_device, count);
  }
  if (const int count = asd_partitions.get_npartitions(); count > 0) {
    m_asd_masks = std::make_unique<ASM2_BIT_LISTENER_MASKS<ASD_SECTOR_MASKS>>(asmm_device, count);
  }
}

const ASM2_BIT_LISTENER::BLOCK_MASKS& ASM2_BIT_LISTENER::find_block_masks(ASMMDB_SYMBOL block) {
  const auto [found, is_new] = m_blocks.try_emplace(block);
  BLOCK_MASKS& masks = found->second;
  // An entry is filled on its first lookup only. Filling it again would append its ASD masks a
  // second time.
  if (!is_new) {
    return masks;
  }
  const DBCM_REGIONS::UID uid(m_instance.get_type_factory().get_symbols().get_name(block));
  if (m_pr_masks) {
    const ASMMDB_TYPE_SECTOR_INSTANCE& place = m_pr_masks->get_type_device().get_sectors().get_sector_id(block);
    const PR_SECTOR_MASKS* sector = m_pr_masks->get_sector_masks(place.get_type(), place.get_x0(), place.get_x1());
    const int partition = m_pr_partitions.get_partition(uid);
    // A negative partition means that the block is in no PR partition. The entry then keeps its
    // default MASK_BITS, which ignore every write.
    if (sector != nullptr && partition >= 0) {
      for (std::size_t kind = 0; kind < masks.pr.size(); ++kind) {
        masks.pr[kind] = MASK_BITS(sector->get_mask(PR_SECTOR_MASKS::KINDS[kind], static_cast<unsigned>(partition)));
      }
    }
  }
  if (m_asd_masks) {
    const ASMMDB_TYPE_SECTOR_INSTANCE& place = m_asd_masks->get_type_device().get_sectors().get_sector_id(block);
    const ASD_SECTOR_MASKS* sector = m_asd_masks->get_sector_masks(place.get_type(), place.get_x0(), place.get_x1());
    if (sector != nullptr) {
      // A block can be in several ASD partitions, so each of them gets its own mask to mark. In PR
      // a block has one partition at most, hence the single set of three.
      for (const int partition : m_asd_partitions.get_partitions(uid)) {
        masks.asd.emplace_back(sector->get_mask(CRAM, static_cast<unsigned>(partition)));
      }
    }
  }
  return masks;
}

// A block outside every partition records nothing, even where the previous block's end was not announced.
void ASM2_BIT_LISTENER::begin_block_listen(ASMMDB_SYMBOL /*sector_instance*/, ASMMDB_SYMBOL block, int /*region*/,
                                           bool /*used*/) {
  m_current = &find_block_masks(block);
}

void ASM2_BIT_LISTENER::end_block_listen(ASMMDB_SYMBOL /*block*/) { m_current = nullptr; }

// Any value but unset marks the bit: the masks tell which bits a partition wrote, not what it wrote.
void ASM2_BIT_LISTENER::bit_listen(ASMMDB_SYMBOL /*sector_instance*/, ASMMDB_SYMBOL /*bit_name*/,
                                   IASMMDB::BIT_VALUE value, ASMMDB_TYPE_DPOS position, int /*region*/, bool used) {
  if (value == IASMMDB::BIT_UNSET || m_current == nullptr) {
    return;
  }
  const IASMMDB_PARSE_SECTION_TYPE kind = position.get_kind();
  // A kind that is not in KINDS makes find return the end, so slot is 3 and the test below skips
  // it. ERAM gives 1.
  const auto slot = std::ranges::find(PR_SECTOR_MASKS::KINDS, kind) - PR_SECTOR_MASKS::KINDS.begin();
  if (slot < std::ssize(m_current->pr)) {
    m_current->pr[static_cast<std::size_t>(slot)].set(position.get_offset());
  }
  // `used` matters to ASD alone: the PR masks above take the bit either way.
  if (used && kind == CRAM) {
    for (const MASK_BITS& mask : m_current->asd) {
      mask.set(position.get_offset());
    }
  }
}

// The same marks as bit_listen gives each bit of the stretch.
void ASM2_BIT_LISTENER::stretch_listen(ASMMDB_SYMBOL /*sector_instance*/, IASMMDB_PARSE_SECTION_TYPE kind,
                                       std::uint32_t first, std::uint32_t /*length*/, std::uint64_t offered,
                                       std::uint64_t used) {
  if (m_current == nullptr) {
    return;
  }
  const auto slot = std::ranges::find(PR_SECTOR_MASKS::KINDS, kind) - PR_SECTOR_MASKS::KINDS.begin();
  if (slot < std::ssize(m_current->pr)) {
    m_current->pr[static_cast<std::size_t>(slot)].set_all(first, offered);
  }
  if (kind == CRAM) {
    for (const MASK_BITS& mask : m_current->asd) {
      // ASD takes only the offered bits that are also used. With first = 64, offered = 0b0110 and
      // used = 0b0100, the PR mask gets offsets 65 and 66, and the ASD masks only 66.
      mask.set_all(first, offered & used);
    }
  }
}

}  // namespace

std::unique_ptr<ASM2_IBIT_LISTENER> vantor_create_bit_listener(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance,
                                                               const ASM2_IPARTITIONS& pr_partitions,
                                                               const ASM2_IPARTITIONS& asd_partitions) {
  return std::make_unique<ASM2_BIT_LISTENER>(device, instance, pr_partitions, asd_partitions);
}
