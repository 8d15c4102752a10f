/*
 * Collects bit vectors per sector, a sector being known by its type, x0 and x1, and converts the
 * collection to and from a versioned protobuf message. Sectors come into being when first looked
 * up and their vectors when first asked for; serialize() writes only sectors that have vectors.
 * The hash given to bind() travels with the message but is not compared here.
 * prsec_create_sectors() is the way in, and gives null while the availability flag is off.
 */
#include "prsec_sys.h"

#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "pof_layout.h"
#include "prsec.pb.h"

namespace {

constexpr std::uint32_t VERSION = 1;
// Sizes 0, 1 and 2, so that a vector's size is its index. Nothing is ever added at size 0.
constexpr int NUM_VECTOR_SIZES = 3;

std::atomic<bool> s_is_available = true;

class PRSEC_VECTORS final : public PRSEC_IVECTORS {
 public:
  TYPE get_type() const override { return m_type; }
  int get_vector_sizes() const override { return NUM_VECTOR_SIZES; }
  // A size out of range gives an empty span, not an error.
  std::span<const std::uint64_t> get_entries(int size) const override {
    return size >= 0 && size < NUM_VECTOR_SIZES ? m_entries[size] : std::span<const std::uint64_t>();
  }

  void add_vector(std::uint64_t bit) override { m_entries[1].push_back(bit); }
  // Pairs lie flat, one after the other: (3, 7) and then (9, 4) are stored as 3, 7, 9, 4. The
  // number of entries is thus even, which parse() demands of a record too.
  void add_vector(std::uint64_t first_bit, std::uint64_t second_bit) override {
    m_entries[2].insert(m_entries[2].end(), {first_bit, second_bit});
  }

  void load(const PB::PRSEC::SECTOR& record) {
    m_type = static_cast<TYPE>(record.vector_type());
    m_entries[1].assign(record.single_bits().begin(), record.single_bits().end());
    m_entries[2].assign(record.bit_pairs().begin(), record.bit_pairs().end());
  }

  void store(PB::PRSEC::SECTOR& record) const {
    record.set_vector_type(static_cast<std::uint32_t>(m_type));
    record.mutable_single_bits()->Assign(m_entries[1].begin(), m_entries[1].end());
    record.mutable_bit_pairs()->Assign(m_entries[2].begin(), m_entries[2].end());
  }

 private:
  TYPE m_type = TYPE::PEEK;
  std::array<std::vector<std::uint64_t>, NUM_VECTOR_SIZES> m_entries;  // by vector size
};

class PRSEC_SECTOR final : public PRSEC_ISECTOR {
 public:
  PRSEC_SECTOR(POF_SECTOR_TYPE type, int x0, int x1) : m_id(type, x0, x1) {}

  const POF_ITYPE_SECTOR_ID& get_id() const override { return m_id; }
  // Asking is enough to create the vectors, and from then on serialize() includes the sector, even
  // if nothing is added.
  PRSEC_VECTORS& get_vectors() override { return m_vectors ? *m_vectors : m_vectors.emplace(); }

  bool has_vectors() const { return m_vectors.has_value(); }

  // Needs has_vectors() to be true, since the optional is dereferenced unchecked; serialize()
  // tests it first.
  void store(PB::PRSEC::SECTOR& record) const {
    record.set_kind(static_cast<std::uint32_t>(m_id.get_type()));
    record.set_x0(m_id.get_x0());
    record.set_x1(m_id.get_x1());
    m_vectors->store(record);
  }

 private:
  POF_SECTOR_ID m_id;
  std::optional<PRSEC_VECTORS> m_vectors;
};

class PRSEC_SECTORS final : public PRSEC_ISECTORS {
 public:
  // Builds a separate collection and moves it in at the end, so a failed parse leaves this one as
  // it was.
  bool parse(std::string_view data) override {
    PB::PRSEC::SECTORS message;
    // ParseFromArray() takes its size as an int, so a larger input must be turned away before the
    // cast.
    if (data.size() > std::numeric_limits<int>::max() ||
        !message.ParseFromArray(data.data(), static_cast<int>(data.size())) || message.version() != VERSION) {
      return false;
    }
    PRSEC_SECTORS parsed;
    parsed.bind(message.prpof_hash());
    for (const PB::PRSEC::SECTOR& record : message.sectors()) {
      PRSEC_SECTOR* sector = parsed.get_sector(static_cast<POF_SECTOR_TYPE>(record.kind()), record.x0(), record.x1());
      // Refuses an impossible sector id, a second record for the same sector, which already has
      // vectors from the first, and a pair list of odd length.
      if (sector == nullptr || sector->has_vectors() || record.bit_pairs_size() % 2 != 0) {
        return false;
      }
      sector->get_vectors().load(record);
    }
    *this = std::move(parsed);
    return true;
  }

  bool serialize(std::string& data) const override {
    PB::PRSEC::SECTORS message;
    message.set_version(VERSION);
    message.set_prpof_hash(m_prpof_hash);
    for (const PRSEC_SECTOR& sector : m_sectors) {
      if (sector.has_vectors()) {
        sector.store(*message.add_sectors());
      }
    }
    return message.SerializeToString(&data);
  }

  void bind(std::string prpof_hash) override { m_prpof_hash = std::move(prpof_hash); }
  const std::string& get_prpof_hash() const override { return m_prpof_hash; }

  int get_n_sectors() const override { return static_cast<int>(m_sectors.size()); }
  PRSEC_SECTOR& get_sector(int index) override { return m_sectors.at(index); }

  // Finds the sector or creates it; null means that the type or a coordinate is out of range.
  PRSEC_SECTOR* get_sector(POF_SECTOR_TYPE type, int x0, int x1) override {
    if (type >= POF_SECTOR_TYPE::MAX_TYPE || x0 < 0 || x1 < 0) {
      return nullptr;
    }
    // The size before the insertion is the index that a new sector is about to get. With two
    // sectors present, a new key maps to 2 and emplace_back() fills that place.
    const auto [entry, is_new] = m_indexes.try_emplace({type, x0, x1}, m_sectors.size());
    if (is_new) {
      m_sectors.emplace_back(type, x0, x1);
    }
    return &m_sectors[entry->second];
  }

 private:
  std::string m_prpof_hash;
  std::deque<PRSEC_SECTOR> m_sectors;  // which keeps them in place
  // Holds indexes and not pointers, so the map stays right when parse() moves both containers.
  std::map<std::tuple<POF_SECTOR_TYPE, int, int>, std::size_t> m_indexes;
};

}  // namespace

bool prsec_is_available() { return s_is_available; }

// Affects later calls of prsec_create_sectors(); collections already made go on working.
void prsec_set_available(bool available) { s_is_available = available; }

PRSEC_ISECTORS* prsec_create_sectors() { return prsec_is_available() ? new PRSEC_SECTORS() : nullptr; }
