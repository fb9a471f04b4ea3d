// A reference that knows when its object is gone. Nodes and components hand these out so that
// a callback holder (a model's registered view, a timed sequence's host) can never call through
// a dangling pointer.
#pragma once

#include <memory>

namespace Engine {

// Objects that can be weakly referenced own a life token; it dies with them.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  std::weak_ptr<void> Token() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* object) : ptr_(object) {
    if (object) token_ = object->LifeToken();
  }
  T* Get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Weak& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }
  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace Engine
