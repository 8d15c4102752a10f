#include <memory>

#include "pb_sys.h"
#include "prsec.pb.h"
#include "prsec_sys.h"
#include "test_support.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
constexpr POF_SECTOR_TYPE CORE = POF_SECTOR_TYPE::CORE;

TEST(SecurityData, KeepsEverySectorThatHasAStore) {
  const std::unique_ptr<PRSEC_ISECTORS> written(prsec_create_sectors());
  PRSEC_IVECTORS& vectors = written->get_sector(CORE, 1, 2)->get_vectors();
  written->get_sector(CORE, 0, 0);
  written->get_sector(CORE, 0, 1)->get_vectors();
  vectors.add_vector(9, 4);
  vectors.add_vector(7);
  written->get_sector(CORE, 1, 2)->get_vectors().add_vector(2, 3);
  written->bind("hash");
  std::string data;
  ASSERT_TRUE(written->serialize(data));

  const std::unique_ptr<PRSEC_ISECTORS> read(prsec_create_sectors());
  read->get_sector(CORE, 5, 5)->get_vectors();
  ASSERT_TRUE(read->parse(data));
  EXPECT_EQ(read->get_prpof_hash(), "hash");
  ASSERT_EQ(read->get_n_sectors(), 2);
  EXPECT_EQ(&read->get_sector(0), read->get_sector(CORE, 1, 2));
  EXPECT_EQ(&read->get_sector(1), read->get_sector(CORE, 0, 1));
  EXPECT_EQ(read->get_sector(0).get_vectors().get_vector_sizes(), 3);
  EXPECT_THAT(read->get_sector(0).get_vectors().get_entries(1), ElementsAre(7));
  EXPECT_THAT(read->get_sector(0).get_vectors().get_entries(2), ElementsAre(9, 4, 2, 3));
  EXPECT_THAT(read->get_sector(1).get_vectors().get_entries(1), IsEmpty());
}

TEST(SecurityData, RefusesWhatItCannotHaveWritten) {
  const std::unique_ptr<PRSEC_ISECTORS> sectors(prsec_create_sectors());
  sectors->get_sector(CORE, 0, 0);
  EXPECT_FALSE(sectors->parse("\xFF"));
  for (const char* text : {"", "version: 2", "version: 1 sectors { kind: 20 }", "version: 1 sectors { x1: -1 }",
                           "version: 1 sectors {} sectors {}", "version: 1 sectors { bit_pairs: [1, 2, 3] }"}) {
    PB::PRSEC::SECTORS message;
    pb_parse(text, "data", message);
    EXPECT_FALSE(sectors->parse(pb_serialize(message))) << text;
  }
  EXPECT_EQ(sectors->get_n_sectors(), 1);
}

TEST(SecurityData, CanBeUnavailable) {
  prsec_set_available(false);
  EXPECT_FALSE(prsec_is_available());
  EXPECT_EQ(prsec_create_sectors(), nullptr);
  prsec_set_available(true);
}

}  // namespace
