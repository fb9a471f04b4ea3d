/*
 * Turns the active scene into a flat list of coloured, textured triangles in screen pixels. The
 * world pass gathers sprites, particle emitters and world-sorted canvases, sorts them by order and
 * projects them through the main camera; the UI pass then adds the remaining canvases. Canvas
 * graphics write through a UiMesh, which applies their transform, tint and clip. Both routes end
 * in Append, which merges a quad into the last item when their draw states match, so the order of
 * calls is the order of drawing.
 */
#include "engine/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/ParticleEmitter.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiWalk.h"

namespace Engine {
namespace {

// Corners are lower-left, upper-left, upper-right, lower-right; uv v runs down.
void PushQuad(DrawItem& item, const Vec2 c[4], const Rect& uv, Color color) {
  // The corners start at the lower left while v runs down, so the lower corners take uv.y + uv.h:
  // the full rect gives (0,1), (0,0), (1,0), (1,1).
  const Vec2 t[4] = {{uv.x, uv.y + uv.h}, {uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}};
  // Two triangles that share the diagonal from lower left to upper right.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) item.vertices.push_back({c[i], t[i], color});
}

// Compares whatever holds for a whole item. Colour is left out because each vertex carries its
// own, and node is left out too, so a merged item keeps the node of its first quad. A new per-item
// draw field must be added here, or quads that differ in it will merge.
bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return a.kind == b.kind && a.sprite == b.sprite && a.text == b.text && a.rasterSize == b.rasterSize &&
         a.grey == b.grey && a.clipped == b.clipped && (!a.clipped || a.clip == b.clip) && a.still == b.still &&
         a.steady == b.steady;
}

void Append(DrawList& out, DrawItem&& item, const Vec2 c[4], const Rect& uv, Color color) {
  // Only the last item is a candidate, since joining an earlier one would change what covers what:
  // quads with states A, A, B, A become three items.
  if (!out.items.empty() && SameBatch(out.items.back(), item)) {
    PushQuad(out.items.back(), c, uv, color);
    return;
  }
  PushQuad(item, c, uv, color);
  out.items.push_back(std::move(item));
}

float Dist(Vec2 a, Vec2 b) { return (a - b).Length(); }

// One of renderer, emitter and canvas is set in each entry, and BuildWorldDrawList picks the draw
// function by which one it is.
struct WorldEntry {
  int order;
  int sequence;
  const SpriteRenderer* renderer;
  const ParticleEmitter* emitter;
  Canvas* canvas = nullptr;
};

void CollectWorld(const Node& n, std::vector<WorldEntry>& out, int& seq) {
  // An inactive node hides its whole subtree, while a disabled component below hides only itself.
  if (!n.ActiveSelf()) return;
  // UI trees are drawn by their canvases.
  if (n.GetComponent<Canvas>()) return;
  for (auto& c : n.Components()) {
    if (!c->IsEnabled()) continue;
    if (auto* r = dynamic_cast<const SpriteRenderer*>(c.get())) {
      if (r->sprite && r->color.a > 0) out.push_back({r->sortingOrder, seq++, r, nullptr, nullptr});
    } else if (auto* e = dynamic_cast<const ParticleEmitter*>(c.get())) {
      if (e->ParticleCount() > 0) out.push_back({e->sortingOrder, seq++, nullptr, e, nullptr});
    }
  }
  // Children come after their parent's components, so at equal sorting order a child is drawn over
  // its parent.
  for (auto& ch : n.Children()) CollectWorld(*ch, out, seq);
}

// The camera's clip and still layer as they apply to one sorting order.
void ApplyLayer(DrawItem& item, const Camera& cam, int order) {
  item.still = order <= cam.stillUpToOrder;
  if (cam.clipWorld && order >= cam.clipFromOrder) {
    item.clipped = true;
    item.clip = cam.worldClip;
  }
}

void DrawRenderer(DrawList& out, const Camera& cam, const SpriteRenderer& r) {
  Rect lr = r.LocalRect();
  Affine m = r.GetNode()->WorldMatrix();
  Vec2 c[4] = {m.Apply({lr.x, lr.y}), m.Apply({lr.x, lr.y + lr.h}), m.Apply({lr.x + lr.w, lr.y + lr.h}),
               m.Apply({lr.x + lr.w, lr.y})};
  for (auto& p : c) p = cam.WorldToScreen(p);
  Rect uv{0, 0, 1, 1};
  // A negative width walks the texture backwards: the left corners get u = 1 and the right ones 1
  // - 1 = 0, so the picture is mirrored while the quad stays in place.
  if (r.flipX) uv = {1, uv.y, -1, uv.h};
  if (r.flipY) uv = {uv.x, 1, uv.w, -1};
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.sprite = r.sprite;
  // Edge lengths are measured between the projected corners, so rotating the sprite does not
  // change its raster size.
  item.rasterSize = {Dist(c[0], c[3]), Dist(c[0], c[1])};
  item.node = r.GetNode();
  ApplyLayer(item, cam, r.sortingOrder);
  Append(out, std::move(item), c, uv, r.color);
}

void DrawParticles(DrawList& out, const Camera& cam, const ParticleEmitter& e) {
  if (!e.sprite) return;
  Vec2 base = e.sprite->WorldSize();
  float ppu = cam.PixelsPerUnit();
  // One raster size for the whole emitter (the largest it gets), so the particles batch.
  float maxScale = std::max(std::abs(e.startScale), std::abs(e.endScale));
  // A sprite 0.5 units wide at 100 pixels per unit, with scale going from 1 to 2, gets a raster
  // 0.5 * 100 * 2 = 100 pixels wide.
  Vec2 raster{base.x * ppu * maxScale, base.y * ppu * maxScale};
  for (const Particle& p : e.Particles()) {
    float t = Clamp01(p.age / p.lifetime);
    // With scale 1 to 0, a particle of age 0.5 and lifetime 2 has t = 0.25 and s = 0.75.
    float s = Lerp(e.startScale, e.endScale, t);
    Color col{Lerp(e.startColor.r, e.endColor.r, t), Lerp(e.startColor.g, e.endColor.g, t),
              Lerp(e.startColor.b, e.endColor.b, t), Lerp(e.startColor.a, e.endColor.a, t)};
    if (s <= 0 || col.a <= 0) continue;
    // Particle positions are taken as world coordinates; the emitter node's matrix is not applied
    // here.
    Affine m = Affine::TRS(p.position, p.rotation, {s, s});
    Vec2 h = base * 0.5f;
    Vec2 c[4] = {m.Apply({-h.x, -h.y}), m.Apply({-h.x, h.y}), m.Apply({h.x, h.y}), m.Apply({h.x, -h.y})};
    for (auto& q : c) q = cam.WorldToScreen(q);
    DrawItem item;
    item.kind = DrawItem::Kind::Sprite;
    item.sprite = e.sprite;
    item.rasterSize = raster;
    item.node = e.GetNode();
    ApplyLayer(item, cam, e.sortingOrder);
    Append(out, std::move(item), c, {0, 0, 1, 1}, col);
  }
}

}  // namespace

UiMesh::UiMesh(DrawList& out, const Affine& localToScreen, Color tint, bool grey, const Node* node, bool clipped,
               Rect clip)
    : out_(out), toScreen_(localToScreen), tint_(tint), grey_(grey), node_(node), clipped_(clipped), clip_(clip) {}

// The root of the determinant is the geometric mean of the two axis scales: 2 by 8 gives 4. The
// absolute value is needed because turning y up into y down makes the determinant negative.
float UiMesh::PixelScale() const { return std::sqrt(std::abs(toScreen_.a * toScreen_.d - toScreen_.b * toScreen_.c)); }

void UiMesh::Push(DrawItem&& item, const Vec2 corners[4], const Rect& uv, Color color) {
  item.grey = grey_;
  item.steady = steady_;
  item.node = node_;
  item.clipped = clipped_;
  item.clip = clip_;
  Vec2 c[4];
  for (int i = 0; i < 4; ++i) c[i] = toScreen_.Apply(corners[i]);
  Color col = color * tint_;
  // Checked after the tint is applied, so a graphic faded out by its tint adds no item.
  if (col.a <= 0) return;
  Append(out_, std::move(item), c, uv, col);
}

void UiMesh::AddSpriteQuad(const std::shared_ptr<Sprite>& sprite, const Rect& p, const Rect& uv, Color color,
                           Vec2 rasterSize) {
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.sprite = sprite;
  item.rasterSize = rasterSize;
  Vec2 c[4] = {{p.x, p.y}, {p.x, p.y + p.h}, {p.x + p.w, p.y + p.h}, {p.x + p.w, p.y}};
  Push(std::move(item), c, uv, color);
}

void UiMesh::AddTextQuad(const TextRunKey& key, const Rect& p, Color color) {
  Vec2 c[4] = {{p.x, p.y}, {p.x, p.y + p.h}, {p.x + p.w, p.y + p.h}, {p.x + p.w, p.y}};
  AddTextCorners(key, c, {0, 0, 1, 1}, color);
}

void UiMesh::AddTextCorners(const TextRunKey& key, const Vec2 corners[4], const Rect& uv, Color color) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.text = key;
  // The corners are still in local units here, so their distances are scaled to pixels: a run 300
  // units wide at scale 0.5 gets 150.
  item.rasterSize = {Dist(corners[0], corners[3]) * PixelScale(), Dist(corners[0], corners[1]) * PixelScale()};
  Push(std::move(item), corners, uv, color);
}

// Leaves sprite, text and raster size at their defaults, so neighbouring solids with the same
// flags and clip share one item even in different colours.
void UiMesh::AddSolid(const Rect& p, Color color) {
  DrawItem item;
  item.kind = DrawItem::Kind::Solid;
  Vec2 c[4] = {{p.x, p.y}, {p.x, p.y + p.h}, {p.x + p.w, p.y + p.h}, {p.x + p.w, p.y}};
  Push(std::move(item), c, {0, 0, 1, 1}, color);
}

namespace {
void DrawCanvas(DrawList& out, Canvas& canvas) {
  WalkCanvas(canvas, [&](const UiVisit& v) {
    if (!v.drawSelf || v.alpha <= 0) return;
    Color tint = v.graphic->stateTint;
    // The alpha gathered on the walk multiplies only the opacity; the state tint's colour is kept.
    tint.a *= v.alpha;
    UiMesh mesh(out, v.toScreen, tint, v.graphic->IsGrey(), v.graphic->GetNode(), v.clipped, v.clip);
    // Must come before Populate, because each quad takes the flag at the moment it is pushed.
    mesh.SetSteady(v.graphic->still);
    v.graphic->Populate(mesh);
  });
}
}  // namespace

// Adds to the list without clearing it. With no main camera no sprites or emitters are collected,
// so the entries hold canvases only and cam is not dereferenced in the draw loop.
void BuildWorldDrawList(Runtime& rt, DrawList& out) {
  Camera* cam = Camera::Main();
  std::vector<WorldEntry> entries;
  int seq = 0;
  if (cam) {
    out.clearColor = cam->backgroundColor;
    CollectWorld(rt.SceneRoot(), entries, seq);
    CollectWorld(rt.PersistentRoot(), entries, seq);
  }
  // Canvases sorted with the world come after sprites of the same order.
  for (Canvas* c : Canvas::Collect(rt))
    if (c->RootCanvas()->sortWithWorld) entries.push_back({c->EffectiveSortingOrder(), seq++, nullptr, nullptr, c});
  // Has to be a stable sort: the comparison looks at the order alone, so ties keep the order of
  // collection, with the scene before the persistent tree and canvases last.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WorldEntry& a, const WorldEntry& b) { return a.order < b.order; });
  for (const WorldEntry& e : entries) {
    if (e.canvas)
      DrawCanvas(out, *e.canvas);
    else if (e.renderer)
      DrawRenderer(out, *cam, *e.renderer);
    else
      DrawParticles(out, *cam, *e.emitter);
  }
}

void BuildUiDrawList(Runtime& rt, DrawList& out) {
  // The opposite of the test in BuildWorldDrawList, on the same root flag, so a collected canvas
  // is drawn by one of the two passes and not by both.
  for (Canvas* canvas : Canvas::Collect(rt))
    if (!canvas->RootCanvas()->sortWithWorld) DrawCanvas(out, *canvas);
}

void BuildDrawList(Runtime& rt, DrawList& out) {
  out.Clear();
  // Clear() empties only the items, so the colour is reset here; otherwise a frame without a main
  // camera would keep the last camera's background.
  out.clearColor = {0, 0, 0, 1};
  BuildWorldDrawList(rt, out);
  BuildUiDrawList(rt, out);
}

}  // namespace Engine
