// Template factories of the engine's render and UI components. Field names are the components'
// own member names (docs/templates.md lists them); a field that is absent keeps the component's
// default, a field of the wrong type is a logged error and also keeps the default.
#include <nlohmann/json.hpp>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/ParticleEmitter.h"
#include "engine/Physics2D.h"
#include "engine/ProceduralAnimation.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/Text.h"

namespace Engine {
using nlohmann::json;
using namespace TemplateFields;

namespace {

// A component of type T on the node: the one already there (so a template can set fields of a
// RectTransform a graphic would add anyway), else a new one.
template <class T>
T* GetOrAdd(Node& node) {
  // An Image listed before its RectTransform has already brought one, and adding a second would
  // leave the layout fields on a different component from the one in use.
  if (T* existing = node.GetComponent<T>()) return existing;
  return node.AddComponent<T>();
}

// Reads the fields that Image, RaycastArea and Text share, so a new shared field added here
// reaches all three.
void ReadGraphic(const json& f, Graphic& g) {
  Read(f, "color", g.color);
  Read(f, "raycastTarget", g.raycastTarget);
  Read(f, "still", g.still);
  // Grey is set through a call, not a field, so it goes through a local first. An absent or bad
  // "grey" makes no call at all, while an explicit false does call SetGrey(false).
  bool grey = false;
  if (Read(f, "grey", grey)) g.SetGrey(grey);
}

// Borrows the Vec2 reader, so [0.5, 2] becomes min 0.5 and max 2. The ends are stored in the order
// given, without sorting, and a missing or bad member leaves out as it was.
bool ReadRange(const json& f, std::string_view member, Range& out) {
  Vec2 v{out.min, out.max};
  if (!Read(f, member, v)) return false;  // a number sets both ends
  out = {v.x, v.y};
  return true;
}

// Answers an empty string when "sprite" is missing or not a string. The callers take empty as "set
// no sprite", so writing "sprite": "" is the same as leaving it out.
std::string ReadSpritePath(const json& f) {
  std::string path;
  Read(f, "sprite", path);
  return path;
}

// Fills in the transform that a graphic on the same node may have added already. The order of the
// reads matters: plain fields first, then the offsets, then "stretch", which therefore has the
// last word.
Component* MakeRectTransform(const json& f, Node& node) {
  auto* rt = GetOrAdd<RectTransform>(node);
  Read(f, "anchorMin", rt->anchorMin);
  Read(f, "anchorMax", rt->anchorMax);
  Read(f, "pivot", rt->pivot);
  Read(f, "sizeDelta", rt->sizeDelta);
  Read(f, "anchoredPosition", rt->anchoredPosition);
  // Offsets are edges against the anchors: they apply after the anchors and pivot are in place.
  Vec2 offset;
  // Both edges share one variable, which works because a setter runs only after its own Read
  // returned true: the value of offsetMin cannot slip into offsetMax.
  if (Read(f, "offsetMin", offset)) rt->SetOffsetMin(offset);
  if (Read(f, "offsetMax", offset)) rt->SetOffsetMax(offset);
  Rect insets;
  bool stretch = false;
  // "stretch" has two forms, and the boolean one is tested first because the Rect reader would log
  // true or false as a wrong type. A false does nothing. [10, 20, 30, 40] passes 10, 20, 30 and 40
  // on as left, bottom, right and top, so w and h hold insets here and not a size.
  if (f.contains("stretch") && f["stretch"].is_boolean()) {
    if (Read(f, "stretch", stretch) && stretch) rt->Stretch();
  } else if (Read(f, "stretch", insets)) {
    rt->Stretch(insets.x, insets.y, insets.w, insets.h);  // [left, bottom, right, top]
  }
  return rt;
}

// The RectTransform is made sure of before the graphic is added, as in the other factories here
// that call GetOrAdd.
Component* MakeImage(const json& f, Node& node) {
  GetOrAdd<RectTransform>(node);
  auto* img = node.AddComponent<Image>();
  ReadGraphic(f, *img);
  std::string sprite = ReadSpritePath(f);
  if (!sprite.empty()) img->SetSprite(sprite);
  // "type" already names the component, so the image's own type goes by "imageType".
  ReadEnum(f, "imageType", img->type, {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}});
  Read(f, "preserveAspect", img->preserveAspect);
  Read(f, "fillAmount", img->fillAmount);
  Read(f, "fillFromRight", img->fillFromRight);
  Read(f, "pixelsPerUnitMultiplier", img->pixelsPerUnitMultiplier);
  // Comes last so that the call sees the sprite and pixelsPerUnitMultiplier from the template. A
  // false is the same as leaving the member out.
  bool native = false;
  if (Read(f, "nativeSize", native) && native) img->SetNativeSize();
  return img;
}

Component* MakeRaycastArea(const json& f, Node& node) {
  GetOrAdd<RectTransform>(node);
  auto* area = node.AddComponent<RaycastArea>();
  ReadGraphic(f, *area);
  return area;
}

Component* MakeText(const json& f, Node& node) {
  GetOrAdd<RectTransform>(node);
  auto* t = node.AddComponent<Text>();
  ReadGraphic(f, *t);
  // This stays as the shown text when there is no "key", when the key is empty, or when no message
  // lookup has been set.
  Read(f, "text", t->text);
  // A message key gives the text in the player's language; "text" is then only a note for readers.
  if (Read(f, "key", t->messageKey) && !t->messageKey.empty() && Text::GetMessageLookup()) {
    // The lookup takes strings only, so each argument is converted: "Ann" stays Ann, 3 becomes
    // "3", and anything else becomes its JSON text, such as true or 1.5. An "args" that is not an
    // array is passed over without a log line, and the lookup gets an empty list.
    std::vector<std::string> args;
    if (auto it = f.find("args"); it != f.end() && it->is_array())
      for (const json& a : *it)
        args.push_back(a.is_string()           ? a.get<std::string>()
                       : a.is_number_integer() ? std::to_string(a.get<int64_t>())
                                               : a.dump());
    // Looked up once, while the component is built, so Text::SetMessageLookup has to be called
    // before the template is instantiated. The key stays in messageKey.
    t->text = Text::GetMessageLookup()(t->messageKey, args);
  }
  Read(f, "fontSize", t->fontSize);
  Read(f, "bold", t->bold);
  Read(f, "font", t->fontFile);
  // Names are compared whole and with case: "middleCenter" is logged as unknown, and the alignment
  // keeps its default.
  ReadEnum(f, "alignment", t->alignment,
           {{"UpperLeft", TextAnchor::UpperLeft},
            {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},
            {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter},
            {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},
            {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}});
  Read(f, "lineSpacing", t->lineSpacing);
  Read(f, "wrap", t->wrap);
  Read(f, "richText", t->richText);
  Read(f, "outlineColor", t->outlineColor);
  Read(f, "outlineWidth", t->outlineWidth);
  Read(f, "bestFit", t->bestFit);
  Read(f, "minSize", t->minSize);
  return t;
}

Component* MakeCanvas(const json& f, Node& node) {
  auto* c = node.AddComponent<Canvas>();
  Read(f, "sortingOrder", c->sortingOrder);
  Read(f, "overrideSorting", c->overrideSorting);
  Read(f, "referenceResolution", c->referenceResolution);
  Read(f, "matchWidthOrHeight", c->matchWidthOrHeight);
  return c;
}

Component* MakeMask(const json& f, Node& node) {
  GetOrAdd<RectTransform>(node);
  auto* m = node.AddComponent<Mask>();
  Read(f, "showMaskGraphic", m->showMaskGraphic);
  return m;
}

// The numbers go in as written; alpha is not clamped to 0..1 here.
Component* MakeCanvasGroup(const json& f, Node& node) {
  auto* g = node.AddComponent<CanvasGroup>();
  Read(f, "alpha", g->alpha);
  Read(f, "interactable", g->interactable);
  Read(f, "blocksRaycasts", g->blocksRaycasts);
  Read(f, "ignoreParentGroups", g->ignoreParentGroups);
  return g;
}

// This factory adds neither a RectTransform nor a graphic; a template lists those as entries of
// their own beside the Button.
Component* MakeButton(const json& f, Node& node) {
  auto* b = node.AddComponent<Button>();
  Read(f, "interactable", b->interactable);
  Read(f, "pressedColor", b->pressedColor);
  Read(f, "disabledColor", b->disabledColor);
  Read(f, "pressedScale", b->pressedScale);
  return b;
}

Component* MakeSpriteRenderer(const json& f, Node& node) {
  auto* r = node.AddComponent<SpriteRenderer>();
  // The sprite is set before the other fields, so a color or size given in the template is written
  // last, whatever SetSprite does.
  std::string sprite = ReadSpritePath(f);
  if (!sprite.empty()) r->SetSprite(sprite);
  Read(f, "color", r->color);
  Read(f, "sortingOrder", r->sortingOrder);
  Read(f, "flipX", r->flipX);
  Read(f, "flipY", r->flipY);
  Read(f, "size", r->size);
  return r;
}

Component* MakeTouchArea(const json& f, Node& node) {
  auto* t = node.AddComponent<TouchArea>();
  Read(f, "size", t->size);
  Read(f, "offset", t->offset);
  return t;
}

Component* MakeParticleEmitter(const json& f, Node& node) {
  auto* e = node.AddComponent<ParticleEmitter>();
  // The sprite is loaded here, while the tree is being built, and assigned directly; without a
  // path the emitter's own default stays.
  std::string sprite = ReadSpritePath(f);
  if (!sprite.empty()) e->sprite = LoadSprite(sprite);
  Read(f, "sortingOrder", e->sortingOrder);
  Read(f, "burstCount", e->burstCount);
  Read(f, "rate", e->rate);
  Read(f, "duration", e->duration);
  Read(f, "loop", e->loop);
  Read(f, "playOnStart", e->playOnStart);
  Read(f, "maxParticles", e->maxParticles);
  // Each range takes a pair or a single number: "speed": [2, 5] gives 2 to 5, and "speed": 5 gives
  // 5 at both ends.
  ReadRange(f, "lifetime", e->lifetime);
  ReadRange(f, "speed", e->speed);
  ReadRange(f, "angle", e->angle);
  ReadRange(f, "angularVelocity", e->angularVelocity);
  Read(f, "gravity", e->gravity);
  Read(f, "startScale", e->startScale);
  Read(f, "endScale", e->endScale);
  Read(f, "startColor", e->startColor);
  Read(f, "endColor", e->endColor);
  Read(f, "destroyWhenDone", e->destroyWhenDone);
  // What counts is whether "seed" was read, not its value, so 0 is a seed like any other. A
  // negative one wraps in the cast: -1 becomes 4294967295. Without the member Seed is not called.
  int seed = 0;
  if (Read(f, "seed", seed)) e->Seed(static_cast<uint32_t>(seed));
  return e;
}

// Takes the fields only to match the ComponentFactory signature.
Component* MakeProceduralAnimation(const json& f, Node& node) {
  auto* a = node.AddComponent<ProceduralAnimation>();
  (void)f;  // its animations are named in code; the base scale is the node's when it wakes
  return a;
}

Component* MakeCamera(const json& f, Node& node) {
  auto* c = node.AddComponent<Camera>();
  Read(f, "orthographicSize", c->orthographicSize);
  Read(f, "backgroundColor", c->backgroundColor);
  return c;
}

}  // namespace

// The strings are the "type" values that templates use, so renaming one breaks the documents that
// name it. Register replaces an existing factory, so a game that wants its own version of one of
// these types must register it after this call.
void RegisterEngineComponents(TemplateRegistry& registry) {
  registry.Register("RectTransform", MakeRectTransform);
  registry.Register("Image", MakeImage);
  registry.Register("RaycastArea", MakeRaycastArea);
  registry.Register("Text", MakeText);
  registry.Register("Canvas", MakeCanvas);
  registry.Register("Mask", MakeMask);
  registry.Register("CanvasGroup", MakeCanvasGroup);
  registry.Register("Button", MakeButton);
  registry.Register("SpriteRenderer", MakeSpriteRenderer);
  registry.Register("TouchArea", MakeTouchArea);
  registry.Register("ParticleEmitter", MakeParticleEmitter);
  registry.Register("ProceduralAnimation", MakeProceduralAnimation);
  registry.Register("Camera", MakeCamera);
}

}  // namespace Engine
