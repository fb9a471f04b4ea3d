/*
 * Checks how a template registry turns JSON, passed in directly or found by path, into a tree of
 * nodes. Two small behaviours act as the components, one filled by a factory function and one by
 * its own ReadTemplate. The fixture makes a temporary folder the resource root and registers both
 * types before a test body runs. The tests then inspect the nodes, what Awake saw, and the
 * captured log, where a fault is expected to name its template and place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Template.h"

using namespace Engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A behaviour read by a hand-written factory; remembers what it saw when it woke.
class Label : public Behaviour {
 public:
  std::string text = "default";
  int size = 10;
  Color color = Color::White();
  std::string textAtAwake;
  void Awake() override { textAtAwake = text; }
};

// A behaviour registered by type, reading its own fields.
class Spinner : public Behaviour {
 public:
  float speed = 1;
  enum class Dir { Left, Right } dir = Dir::Left;
  // Receives the component's JSON. A missing or bad field leaves its member as it was, so the
  // initialisers above serve as the defaults. The names in the enum table are also the ones an
  // error lists as known.
  void ReadTemplate(const json& f) {
    TemplateFields::Read(f, "speed", speed);
    TemplateFields::ReadEnum(f, "dir", dir, {{"Left", Dir::Left}, {"Right", Dir::Right}});
  }
};

// reg is separate from the shared registry, so Label and Spinner are registered afresh for each
// test. The resource roots are global, and TearDown clears them before the folder is deleted.
struct TemplateFixture : ::testing::Test {
  fs::path dir;
  Runtime rt;
  TemplateRegistry reg;
  void SetUp() override {
    char tmpl[] = "/tmp/bv-tmpl-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Resources::SetRoots({dir});
    // The component is added first and its fields are filled afterwards, so Awake has to wait
    // until the factory is done. textAtAwake shows whether it did.
    reg.Register("Label", [](const json& f, Node& node) -> Component* {
      auto* l = node.AddComponent<Label>();
      TemplateFields::Read(f, "text", l->text);
      TemplateFields::Read(f, "size", l->size);
      TemplateFields::Read(f, "color", l->color);
      return l;
    });
    reg.RegisterType<Spinner>("Spinner");
    Write("UI/Common/Button.json", R"({
      "name": "Button", "position": [0, 0, 0],
      "components": [{"type": "Label", "text": "OK", "size": 20}],
      "children": [{"name": "Label", "components": [{"type": "Label", "text": "inner"}]},
                   {"name": "Icon", "active": false}]
    })");
  }
  void TearDown() override {
    Resources::SetRoots({});
    fs::remove_all(dir);
  }
  // An ofstream does not create missing folders, so they are made first. The temporary stream
  // closes at the end of its statement, before the template is read back.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
};

}  // namespace

TEST_F(TemplateFixture, BuildsNestedNodesAndTemplateReferences) {
  json doc = json::parse(R"({
    "name": "Dialog", "tag": "Popup", "scale": 2, "rotation": 15, "position": [1, 2],
    "components": [{"type": "Spinner", "speed": 3.5, "dir": "Right"}],
    "children": [
      {"name": "Title", "position": [0, 300, 1], "scale": [1, 0.5],
       "components": [{"type": "Label", "text": "Hello", "size": 48, "color": "#ff000080"}]},
      {"name": "Body", "active": false, "children": [{"name": "Deep"}]},
      {"template": "UI/Common/Button", "name": "Play", "position": [0, -80],
       "components": [{"type": "Label", "text": "Play"}],
       "children": [{"name": "Badge"}],
       "overrides": {"Label": {"components": [{"type": "Label", "text": "Go!"}]}, "Icon": {"active": true}}}
    ]
  })");
  Log::Capture cap;
  Node* root = reg.Instantiate(doc, nullptr, "test");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(cap.Lines().empty()) << cap.Lines()[0];
  EXPECT_EQ(root->Parent(), &rt.SceneRoot());
  EXPECT_EQ(root->Name(), "Dialog");
  EXPECT_EQ(root->Tag(), "Popup");
  EXPECT_EQ(root->localScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(root->localRotation, 15);
  EXPECT_EQ(root->localPosition, (Vec3{1, 2, 0}));
  auto* spin = root->GetComponent<Spinner>();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->speed, 3.5f);
  EXPECT_EQ(spin->dir, Spinner::Dir::Right);

  Node* title = root->Find("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->localPosition, (Vec3{0, 300, 1}));
  // The pair [1, 0.5] leaves z at 1, while the single number 2 on the root went to all three axes.
  EXPECT_EQ(title->localScale, (Vec3{1, 0.5f, 1}));
  auto* label = title->GetComponent<Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->size, 48);
  EXPECT_EQ(label->textAtAwake, "Hello");  // fields were set before Awake
  EXPECT_FLOAT_EQ(label->color.r, 1);
  // The last two hex digits are alpha: 0x80 is 128, which gives about 0.502.
  EXPECT_NEAR(label->color.a, 128 / 255.f, 1e-6);

  EXPECT_FALSE(root->Find("Body")->ActiveSelf());
  EXPECT_NE(root->Find("Body/Deep"), nullptr);

  // The reference: the template's tree, with the reference's name, placement and overrides.
  Node* play = root->Find("Play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetSiblingIndex(), 2);
  EXPECT_EQ(play->localPosition, (Vec3{0, -80, 0}));
  ASSERT_EQ(play->Components().size(), 1u);  // same type: fields changed, no second component
  EXPECT_EQ(play->GetComponent<Label>()->text, "Play");
  EXPECT_EQ(play->GetComponent<Label>()->size, 20);  // kept from the template
  // The override key Label names the child node, while the reference's own components list changes
  // the template's root. Both nodes carry a Label component, so mixing them up would show here.
  EXPECT_EQ(play->Find("Label")->GetComponent<Label>()->text, "Go!");
  EXPECT_TRUE(play->Find("Icon")->ActiveSelf());
  EXPECT_EQ(play->Child(2)->Name(), "Badge");  // added children come after the template's

  // From a path, and the same template twice gives two independent trees.
  Node* a = reg.Instantiate("UI/Common/Button", root);
  // This test registers Label on reg and not on the shared registry, so b is checked only for
  // existing and for being a different tree.
  Node* b = Resources::LoadTemplate("UI/Common/Button", root);  // the shared registry
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetComponent<Label>()->text, "OK");
  // Play switched its Icon on, yet a new tree has it off: overrides must not write back into the
  // template.
  EXPECT_FALSE(a->Find("Icon")->ActiveSelf());
}

TEST_F(TemplateFixture, ARootMarkedInactiveStaysAsleep) {
  Node* n = reg.Instantiate(json::parse(R"({"name": "Hidden", "active": false,
      "components": [{"type": "Label", "text": "x"}]})"),
                            nullptr, "test");
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(n->ActiveSelf());
  // Awake has not run on the inactive node, although the factory has already filled in its text.
  EXPECT_EQ(n->GetComponent<Label>()->textAtAwake, "");
  n->SetActive(true);
  EXPECT_EQ(n->GetComponent<Label>()->textAtAwake, "x");
}

TEST_F(TemplateFixture, BadContentIsReportedWithFileAndMemberPathAndTheRestBuilds) {
  Write("UI/Bad.json", R"({
    "name": "Bad",
    "children": [
      {"name": "A", "components": [{"type": "Label", "size": "big", "text": "kept"}]},
      {"name": "B", "components": [{"type": "NoSuchThing"}, {"type": "Label", "size": 1.5}]},
      {"template": "UI/Missing", "name": "C"},
      {"name": "D", "position": "here", "components": [{"type": "Spinner", "dir": "Up"}]},
      {"name": "E", "components": {"type": "Label"}},
      {"name": "F", "colour": "#fff", "children": [7]}
    ]
  })");
  Log::Capture cap;
  Node* root = reg.Instantiate("UI/Bad", nullptr);
  ASSERT_NE(root, nullptr);
  auto has = [&](const std::string& part) {
    for (auto& l : cap.Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("UI/Bad: /children/0/components/0/size: expected a whole number, got a string"));
  EXPECT_TRUE(has("UI/Bad: /children/1/components/0/type: unknown component type \"NoSuchThing\""));
  EXPECT_TRUE(has("UI/Bad: /children/1/components/1/size: expected a whole number"));
  EXPECT_TRUE(has("UI/Bad: /children/2/template: no template \"UI/Missing\""));
  // D keeps index 3 although C before it gives no node: the paths count positions in the JSON, not
  // the children that were built.
  EXPECT_TRUE(has("UI/Bad: /children/3/position: expected [x, y] or [x, y, z], got a string"));
  EXPECT_TRUE(has("UI/Bad: /children/3/components/0/dir: unknown value \"Up\" (known: Left, Right)"));
  EXPECT_TRUE(has("UI/Bad: /children/4/components: expected an array, got an object"));
  EXPECT_TRUE(has("UI/Bad: /children/5/colour: unknown node member"));
  EXPECT_TRUE(has("UI/Bad: /children/5/children/0: expected a node object, got a number"));

  // Everything else is there, with defaults where a field was bad.
  Node* a = root->Find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetComponent<Label>()->size, 10);
  EXPECT_EQ(a->GetComponent<Label>()->text, "kept");
  ASSERT_NE(root->Find("B"), nullptr);
  EXPECT_NE(root->Find("B")->GetComponent<Label>(), nullptr);
  EXPECT_EQ(root->Find("C"), nullptr);
  EXPECT_EQ(root->Find("D")->localPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(root->Find("D")->GetComponent<Spinner>()->dir, Spinner::Dir::Left);
  EXPECT_NE(root->Find("F"), nullptr);
  // Of the six entries only C is dropped, because its template does not exist. The faults in the
  // others lie in a field, a component or a child, so their nodes remain.
  EXPECT_EQ(root->ChildCount(), 5u);
}

TEST_F(TemplateFixture, ErrorsInsideAReferencedTemplateNameThatTemplate) {
  Write("UI/Part.json", R"({"name": "Part", "components": [{"type": "Label", "size": true}]})");
  Log::Capture cap;
  Node* n =
      reg.Instantiate(json::parse(R"({"name": "Outer", "children": [{"template": "UI/Part"}]})"), nullptr, "UI/Outer");
  ASSERT_NE(n, nullptr);
  // The prefix is the referenced template and the path starts again at that template's root, with
  // no trace of Outer's /children/0.
  EXPECT_TRUE(cap.Contains("UI/Part: /components/0/size: expected a whole number, got a boolean"));
  // A reference without a name of its own keeps the template's name.
  EXPECT_NE(n->Find("Part"), nullptr);
}

TEST_F(TemplateFixture, MissingFilesCyclesAndNonNodesGiveNoTree) {
  Write("UI/Loop.json", R"({"name": "Loop", "children": [{"template": "UI/Loop"}]})");
  Write("UI/Array.json", R"([1, 2, 3])");
  Write("UI/Broken.json", R"({"name": )");
  Log::Capture cap;
  EXPECT_EQ(reg.Instantiate("UI/Nowhere", nullptr), nullptr);
  EXPECT_TRUE(cap.Contains("UI/Nowhere"));
  // The outer Loop gets built, but its child asks for the template that is still being built. That
  // reference is refused, which leaves the node without children.
  Node* loop = reg.Instantiate("UI/Loop", nullptr);
  ASSERT_NE(loop, nullptr);  // the cycle is cut where it closes
  EXPECT_EQ(loop->ChildCount(), 0u);
  EXPECT_TRUE(cap.Contains("template cycle"));
  EXPECT_EQ(reg.Instantiate("UI/Array", nullptr), nullptr);
  EXPECT_TRUE(cap.Contains("UI/Array: /: expected a node object"));
  EXPECT_EQ(reg.Instantiate("UI/Broken", nullptr), nullptr);
  EXPECT_TRUE(cap.Contains("bad JSON in UI/Broken"));
  // Here the reference is the root itself, so a missing template leaves nothing to return. As a
  // child it would cost just that one node.
  EXPECT_EQ(reg.Instantiate(json::parse(R"({"template": "UI/Nowhere"})"), nullptr, "doc"), nullptr);
  EXPECT_TRUE(cap.Contains("doc: /template: no template \"UI/Nowhere\""));
}

TEST_F(TemplateFixture, FieldReadersAreStrict) {
  json f = json::parse(R"({"i": 3, "half": 2.5, "huge": 1e12, "flag": 1, "v2": 4, "v3": [1, 2],
                           "rgb": [0.5, 0.25, 1], "badColor": "#12345", "rect": [1, 2, 3, 4]})");
  Log::Capture cap;
  int i = 0;
  // Read returns true when it has set the target. On failure the target keeps its value, which is
  // why i is still 3 after the next two calls.
  EXPECT_TRUE(TemplateFields::Read(f, "i", i));
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(TemplateFields::Read(f, "half", i));  // 2.5 is not a whole number
  // 1e12 is a whole number but far above the limit of a 32-bit int, about 2.1e9.
  EXPECT_FALSE(TemplateFields::Read(f, "huge", i));  // does not wrap
  EXPECT_EQ(i, 3);
  bool b = false;
  EXPECT_FALSE(TemplateFields::Read(f, "flag", b));  // 1 is not true
  // A missing field also returns false but logs nothing; the count of four at the end depends on
  // that.
  EXPECT_FALSE(TemplateFields::Read(f, "absent", b));
  Vec2 v2;
  EXPECT_TRUE(TemplateFields::Read(f, "v2", v2));
  EXPECT_EQ(v2, (Vec2{4, 4}));
  Vec3 v3{9, 9, 9};
  EXPECT_TRUE(TemplateFields::Read(f, "v3", v3));
  // Starting from nines shows that a pair writes x and y and leaves z alone.
  EXPECT_EQ(v3, (Vec3{1, 2, 9}));
  Color c;
  EXPECT_TRUE(TemplateFields::Read(f, "rgb", c));
  EXPECT_EQ(c, (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_FALSE(TemplateFields::Read(f, "badColor", c));
  Rect r;
  EXPECT_TRUE(TemplateFields::Read(f, "rect", r));
  EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(cap.Lines().size(), 4u);  // half, huge, flag, badColor
}
