#include <cstdio>

#include "engine/Runtime.h"

int main() {
  Engine::Runtime rt;
  rt.Frame();
  std::puts("brightvale");
  return 0;
}
