// The server picker's tabs, regions, cards and host field, and the character finder's rows,
// over the shipped server list and a local character list in a temporary folder.
#include "ui/server_picker.hpp"

#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label.hpp"
#include "shared/characters.hpp"
#include "shared/rules.hpp"
#include "shared/servers.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "ui/character_finder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Holds the scene tree of one test on top of the fixture's temporary user folder, so the screens
// and the character list work on the same throwaway files.
class PickerTest : public test::UserDirTest {
 protected:
  void TearDown() override {
    // The tree goes first, so its screens are destroyed while the base fixture is still set up.
    // Left to the member's own destructor, that would happen only after the base TearDown.
    tree_.reset();
    UserDirTest::TearDown();
  }
  // Builds a fresh tree and puts one screen under its root. A second call replaces the tree and
  // destroys the screen returned before, so a test must not keep that older reference.
  template <class T>
  T& make() {
    tree_ = std::make_unique<SceneTree>();
    return tree_->root().make_child<T>();
  }
  static void add_character(std::string server, std::string name, std::string hero, int level,
                            int64_t last) {
    Dict e;
    e.set("server", std::move(server));
    e.set("name", std::move(name));
    e.set("hero", std::move(hero));
    e.set("level", int64_t(level));
    e.set("last", last);
    Characters::upsert(e);
  }
  // Walks the descendants and copies the text of labels visible in the tree, so a line inside a
  // hidden parent is left out. The result is a snapshot and has to be taken again after a change.
  static std::vector<std::string> texts(Node& n) {
    std::vector<std::string> out;
    n.for_each_descendant([&](Node& d) {
      if (auto* l = dynamic_cast<ui::Label*>(&d); l && l->is_visible_in_tree())
        out.push_back(std::string(l->text()));
    });
    return out;
  }
  static bool has(const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  std::unique_ptr<SceneTree> tree_;
};

TEST_F(PickerTest, TabsAndRegionsChooseTheCards) {
  auto& p = make<ServerPicker>();
  p.open(Servers::find("LOCAL"));
  EXPECT_EQ(p.recent_text(), "Servidor local");
  EXPECT_EQ(p.header_count(), int(Servers::regions().size()));
  const int all = p.card_count();
  EXPECT_EQ(all, int(Servers::data().get("servers").list().size()));
  for (std::string_view legend : {"● Estable", "● Ocupado", "● Lleno"})
    EXPECT_TRUE(has(texts(p), legend)) << legend;

  p.set_tab(2);  // no local characters: nothing at all
  EXPECT_EQ(p.header_count(), 0);
  EXPECT_EQ(p.card_count(), 0);
  p.set_tab(1);
  EXPECT_EQ(p.card_count(), 1) << "only the recommended local server";

  p.set_tab(0);
  p.set_region("europa");
  EXPECT_EQ(p.header_count(), 1);
  p.set_region("");
  EXPECT_EQ(p.card_count(), all) << "every region again, in list order";
}

TEST_F(PickerTest, CardsCountCharactersAndTheHostFieldFollowsTheSelection) {
  for (int i = 0; i < 3; ++i)
    add_character("LOCAL", "Ana" + std::to_string(i), "kaelen", 3, 100 + i);
  // The three records share one server, so they show as "Personajes 3" on its card and as a single
  // card under tab 2.
  auto& p = make<ServerPicker>();
  int picked = 0;
  p.picked.connect(p, [&](const Dict&) { ++picked; });
  p.open(Servers::find("LOCAL"));
  EXPECT_TRUE(has(texts(p), "Personajes 3"));
  EXPECT_FALSE(p.host_edit->is_visible());
  p.set_tab(2);
  EXPECT_EQ(p.card_count(), 1);
  p.set_tab(0);
  p.press(Servers::find("MANUAL"));
  EXPECT_TRUE(p.host_edit->is_visible());
  EXPECT_EQ(p.host_edit->text(), Rules::online_host()) << "no typed host yet";
  p.press(Servers::find("SUR-1"));  // cannot be entered, still pressable
  EXPECT_FALSE(p.host_edit->is_visible());
  // The handler was connected before open(), yet just the two presses count: opening with a server
  // and changing tabs emit nothing.
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(ServerPicker::dot_color("full"), ui::rgb(0xf0463a));
  EXPECT_EQ(ServerPicker::dot_color("rara"), ui::rgb(0xcbbfa6));
}

TEST_F(PickerTest, FinderRows) {
  auto& f = make<CharacterFinder>();
  f.open();
  EXPECT_TRUE(f.rows().empty());
  EXPECT_TRUE(has(texts(f), CharacterFinder::EMPTY_TEXT));

  add_character("LOCAL", "Mei", "", 7, 200);
  add_character("VIEJO-9", "Lan", "kaelen", 40, 100);
  // The rows are built on opening, so the finder is opened again after the records are added.
  // Mei's last of 200 puts her ahead of Lan's 100.
  f.open();
  ASSERT_EQ(f.rows().size(), 2u);
  const auto& mei = f.rows()[0];  // newest first
  EXPECT_EQ(mei.server, "Servidor local");
  EXPECT_EQ(mei.level, "Lv.7");
  EXPECT_EQ(mei.character, "Mei") << "no hero: only the name";
  EXPECT_TRUE(mei.enabled);
  const auto& lan = f.rows()[1];
  EXPECT_EQ(lan.server, "VIEJO-9") << "a server no longer listed shows its id";
  EXPECT_FALSE(lan.enabled);
  // With a hero set, two spaces separate the name from what stands before it; that leading text is
  // left open here.
  EXPECT_NE(lan.character.find("  Lan"), std::string::npos);
  EXPECT_FALSE(has(texts(f), CharacterFinder::EMPTY_TEXT));
}

}  // namespace
