/*
 * Checks how JSON text becomes C++ records and what is said when it can't. The types in namespace
 * mapped describe themselves through free functions: JsonFields binds members to names, JsonKinds
 * lists the types that "$type" may pick, and JsonEnumNames and JsonTypeName supply names. Decode
 * runs a text through a mapper and returns either a whole record or null with an error. The tests
 * compare the record's fields or look for parts of the error.
 */
#include "engine/JsonMapper.h"

#include <gtest/gtest.h>

namespace mapped {

// Three is left out on purpose of the tests: it is Pear or-ed with Plum, so it can be reached by
// names but is refused as a plain number.
enum class Fruit : int { Apple = 0, Pear = 1, Plum = 2, Fig = 4 };
constexpr Engine::JsonEnumName kFruitNames[] = {{"Apple", 0}, {"Pear", 1}, {"Plum", 2}, {"Fig", 4}};
// The pointer is never read; its type alone picks the overload. These functions must stand in the
// same namespace as the type, because that is where argument-dependent lookup finds them from
// inside the mapper's templates.
std::span<const Engine::JsonEnumName> JsonEnumNames(Fruit*) { return kFruitNames; }
std::string_view JsonTypeName(Fruit*) { return "Fruit"; }

// The virtual destructor lets a unique_ptr<Shape> delete a Circle or Square correctly, and it
// makes dynamic_cast and typeid see the real type.
struct Shape {
  virtual ~Shape() = default;
  int size = 7;
};
struct Circle : Shape {
  float radius = 1;
};
struct Square : Shape {
  bool filled = false;
};
struct Plain {
  int value = 3;
};
// Holds one field for each sort of value the tests decode. Several defaults are not zero, so a
// field left alone can be told from one that was read as zero.
struct Box {
  int count = 5;
  int64_t big = 0;
  float ratio = 0.5f;
  bool open = false;
  std::string label = "none";
  Fruit fruit = Fruit::Pear;
  std::vector<Fruit> fruits;
  std::map<Fruit, int> stock;
  std::vector<std::unique_ptr<Shape>> shapes;
  std::vector<Plain> plains;
  std::unique_ptr<Plain> maybe;
};

std::string_view JsonTypeName(Shape*) { return "Mapped.Shape"; }
std::string_view JsonTypeName(Plain*) { return "Mapped.Plain"; }
std::string_view JsonTypeName(Box*) { return "Mapped.Box"; }

void JsonFields(Engine::JsonFieldReader& f, Shape& s) { f("size", s.size); }
void JsonFields(Engine::JsonFieldReader& f, Circle& c) {
  // The cast picks the overload for the base; without it the function would call itself without
  // end. A new field in Shape then reaches the derived kinds too.
  JsonFields(f, static_cast<Shape&>(c));
  f("radius", c.radius);
}
void JsonFields(Engine::JsonFieldReader& f, Square& s) {
  JsonFields(f, static_cast<Shape&>(s));
  f("filled", s.filled);
}
// The closed list of what "$type" may create where a Shape is expected. A name outside it is an
// error, even if it belongs to another mapped type such as Mapped.Box.
std::span<const Engine::JsonKind<Shape>> JsonKinds(Shape*) {
  // Static because the returned span only points at the array and doesn't own it.
  static const Engine::JsonKind<Shape> kinds[] = {
      Engine::MakeJsonKind<Shape, Shape>("Mapped.Shape"),
      Engine::MakeJsonKind<Shape, Circle>("Mapped.Circle"),
      Engine::MakeJsonKind<Shape, Square>("Mapped.Square"),
  };
  return kinds;
}
void JsonFields(Engine::JsonFieldReader& f, Plain& p) { f("value", p.value); }
void JsonFields(Engine::JsonFieldReader& f, Box& b) {
  // Each call returns something that can be called again, so fields can be chained.
  f("count", b.count)("big", b.big)("ratio", b.ratio)("open", b.open)("label", b.label)("fruit", b.fruit);
  f("fruits", b.fruits)("stock", b.stock)("shapes", b.shapes)("plains", b.plains)("maybe", b.maybe);
}

}  // namespace mapped

namespace {

using mapped::Box;
using mapped::Fruit;

// Decodes with a fresh mapper, so no error is carried over from an earlier text. "Boxes/1" is the
// document's name, which error messages begin with. The error is copied out because the mapper
// ends with this function.
std::unique_ptr<Box> Decode(const std::string& text, std::string* error = nullptr) {
  Engine::JsonMapper mapper("Boxes/1");
  auto box = mapper.DecodeText<Box>(text);
  if (error) *error = mapper.Error();
  // Holds for each text in these tests: a null record comes with an error, and a record comes
  // without one.
  EXPECT_EQ(box == nullptr, !mapper.Error().empty());
  return box;
}

TEST(JsonMapper, FillsFieldsByExactNameAndKeepsDefaultsForMissingMembers) {
  // "Count" differs from "count" only in case and must not overwrite the 9; the unknown member is
  // skipped with all it contains.
  auto box = Decode(R"({"count": 9, "Count": 1, "unknown": {"deep": [1, 2]}, "label": "crate", "open": true})");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->count, 9);
  EXPECT_EQ(box->label, "crate");
  EXPECT_TRUE(box->open);
  EXPECT_FLOAT_EQ(box->ratio, 0.5f);  // missing: the fresh record's value
  EXPECT_EQ(box->fruit, Fruit::Pear);
}

TEST(JsonMapper, TypeMemberPicksTheKindAndItsOwnFields) {
  auto box = Decode(R"({"shapes": [
      {"$type": "Mapped.Circle", "size": 2, "radius": 4.5},
      {"size": 3},
      null,
      {"$type": "Mapped.Square", "filled": true}]})");
  ASSERT_TRUE(box);
  ASSERT_EQ(box->shapes.size(), 4u);
  auto* circle = dynamic_cast<mapped::Circle*>(box->shapes[0].get());
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->size, 2);
  EXPECT_FLOAT_EQ(circle->radius, 4.5f);
  // typeid asks for the exact type, where a dynamic_cast to Shape would accept a Circle as well.
  EXPECT_EQ(typeid(*box->shapes[1]), typeid(mapped::Shape));  // no "$type": the expected type
  EXPECT_EQ(box->shapes[2], nullptr);                         // null elements stay null
  auto* square = dynamic_cast<mapped::Square*>(box->shapes[3].get());
  ASSERT_TRUE(square);
  EXPECT_TRUE(square->filled);
  EXPECT_EQ(square->size, 7);
}

TEST(JsonMapper, EnumerationsByNameOrOredNamesOrInteger) {
  auto box = Decode(R"({"fruit": "Plum", "fruits": ["Apple", 4, "Pear, Plum"], "stock": {"Fig": 2, "Apple": 1}})");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->fruit, Fruit::Plum);
  ASSERT_EQ(box->fruits.size(), 3u);
  EXPECT_EQ(box->fruits[1], Fruit::Fig);
  // Pear is 1 and Plum is 2, so the list of names gives 3, a value that has no name of its own.
  EXPECT_EQ(static_cast<int>(box->fruits[2]), 3);  // or-ed
  EXPECT_EQ(box->stock.at(Fruit::Fig), 2);
  EXPECT_EQ(box->stock.at(Fruit::Apple), 1);
}

TEST(JsonMapper, NumbersAreStrict) {
  // 4.0 counts as whole because it has no fraction, 9000000000 is beyond 32 bits but fits the
  // 64-bit field, and a whole number may fill a float.
  auto ok = Decode(R"({"count": 4.0, "big": 9000000000, "ratio": 2})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->count, 4);
  EXPECT_EQ(ok->big, 9000000000LL);
  EXPECT_FLOAT_EQ(ok->ratio, 2.f);
}

// Each case expects a part of the message: the document's name, the path to the member with list
// positions counted from zero, then the reason. Numbers are not taken from texts or booleans, nor
// rounded or cut: 3000000000 is refused because an int ends at 2147483647.
TEST(JsonMapper, FailuresNameTheFileAndTheMemberPath) {
  struct Case {
    const char* json;
    const char* expected;  // a part of the error
  };
  const Case cases[] = {
      {R"({"count": 1.5})", "Boxes/1: count: 1.5 is not a whole number"},
      {R"({"count": 3000000000})", "Boxes/1: count: 3000000000 is not a whole number in the range"},
      {R"({"count": "3"})", "count: expected a whole number, found a text"},
      {R"({"count": true})", "count: expected a whole number"},
      {R"({"count": null})", "count: expected a whole number, found null"},
      {R"({"open": 1})", "open: expected true or false"},
      {R"({"ratio": 1e300})", "ratio: 1e+300 is too large"},
      {R"({"fruit": "Banana"})", "Boxes/1: fruit: 'Banana' is not a value of Fruit"},
      {R"({"fruits": ["Pear", "Apple,Kiwi"]})", "fruits[1]: 'Kiwi' is not a value of Fruit"},
      {R"({"fruit": 3})", "fruit: 3 is not a value of Fruit"},
      {R"({"fruit": 1.5})", "fruit: 1.5 is not a value of Fruit"},
      {R"({"stock": {"Kiwi": 1}})", "stock.Kiwi: 'Kiwi' is not a value of Fruit"},
      {R"({"shapes": [{}, {"$type": "Mapped.Box"}]})",
       "shapes[1]: \"$type\" 'Mapped.Box' is not a kind of Mapped.Shape"},
      {R"({"shapes": [{"$type": "System.IO.FileInfo"}]})", "is not a kind of Mapped.Shape"},
      {R"({"shapes": [{"$type": 5}]})", "shapes[0].$type: expected the name of a kind"},
      {R"({"shapes": [{"$ref": "1"}]})", "shapes[0].$ref: shared references"},
      {R"({"$id": "1", "count": 2})", "Boxes/1: $id: shared references"},
      {R"({"maybe": {"$type": "Mapped.Circle"}})", "maybe: \"$type\" 'Mapped.Circle' is not a kind of Mapped.Plain"},
      {R"({"plains": [null]})", "plains[0]: expected an object, found"},
      {R"({"shapes": {"size": 1}})", "shapes: expected a list"},
      {R"([1, 2])", "Boxes/1: (document): expected an object"},
      {R"({"count": 1,})", "Boxes/1: (document): malformed JSON"},
      {"", "malformed JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Decode(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << "\n  gave: " << error;
  }
}

// What null does depends on the field. Lists and maps stay empty, pointers stay null, and a text
// becomes empty instead of keeping its default "none". Numbers refuse null, and so do list
// elements held by value, as the failure cases show.
TEST(JsonMapper, NullListsAndMapsStayEmptyAndNullPointersStayNull) {
  auto box = Decode(R"({"fruits": null, "stock": null, "maybe": null, "label": null})");
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->fruits.empty());
  EXPECT_TRUE(box->stock.empty());
  EXPECT_EQ(box->maybe, nullptr);
  EXPECT_EQ(box->label, "");
}

}  // namespace
