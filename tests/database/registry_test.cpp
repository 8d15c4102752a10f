/*
 * Checks a registry that records devices, parts and database paths, and loads a database when its
 * factory is first asked for. Where records compete, the first one counts, and lists keep the
 * order of adding.
 */
#include "database_fixture.h"

namespace {

using testing::ElementsAre;

TEST(Registry, KeepsTheFirstRecordsInOrder) {
  const auto registry = asmmdb_create_type_factory_registry();
  registry->add_part("orvik", "second", "p2", 2);
  registry->add_database("first", "nowhere");
  registry->add_part("orvik", "second", "p1", 1);
  // "P2" equals "p2" apart from case, so this record is dropped, and "third" does not become a
  // device.
  registry->add_part("velshar", "third", "P2", 3);

  EXPECT_THAT(registry->get_devices(), ElementsAre("second", "first"));
  EXPECT_THAT(registry->get_parts("second"), ElementsAre("p2", "p1"));
  EXPECT_THAT(registry->get_parts("third"), ElementsAre());
  EXPECT_STREQ(registry->get_device_name("P2"), "second");
  EXPECT_STREQ(registry->get_family_name("P2"), "orvik");
  EXPECT_EQ(registry->get_pof_status("p2"), ASMMDB_ITYPE_FACTORY_REGISTRY::POF_PRELIMINARY);
  EXPECT_EQ(registry->get_device_name("p3"), nullptr);
  // "second" is known through its parts but has no database, which gives null and not an error.
  EXPECT_EQ(registry->get_type_factory("second"), nullptr);
  EXPECT_EQ(registry->get_type_factory("third"), nullptr);
}

TEST(Registry, LoadsOnFirstUseAndKeepsTheFactory) {
  const TEMP_FOLDER folder;
  const auto registry = asmmdb_create_type_factory_registry();
  registry->add_database("dev", folder.path("dev_asmm"));
  registry->add_database("dev", folder.path("other_asmm"));
  // The path is recorded without its extension and not checked until now. The failure is not kept,
  // so the same call succeeds once the file exists.
  EXPECT_INPUT_ERROR(registry->get_type_factory("dev"), "dev_asmm.ddb");

  folder.write("dev_asmm.ddb", "family: 'orvik'");
  const ASMMDB_ITYPE_FACTORY* factory = registry->get_type_factory("dev");
  ASSERT_NE(factory, nullptr);
  registry->cleanup();
  registry->cleanup();
  EXPECT_EQ(registry->get_type_factory("dev"), factory);

  registry->forget_records();
  EXPECT_EQ(registry->get_type_factory("dev"), nullptr);
  // Forgetting the records hides the factory from the registry but does not destroy it, so
  // pointers handed out earlier stay usable.
  EXPECT_EQ(factory->get_family().str(), "orvik");
}

}  // namespace
