// The global allocation functions of the page's traced programs: each block
// handed out and each taken back is reported to the page, which follows the
// nodes among them. Only those programs link this.
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
__attribute__((import_module("trace"), import_name("allocated"))) void
traceAllocated(void *block, std::size_t size);
__attribute__((import_module("trace"), import_name("released"))) void
traceReleased(void *block);
__attribute__((import_module("trace"), import_name("entered"))) void
traceEntered(void *frame);

// Called by every function of the traced sources (-finstrument-function-
// entry-bare) once its prologue has set the stack pointer: the pointer is
// then that function's frame base. Built optimised, this hook has no frame
// of its own to move the pointer.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreserved-identifier"
void __cyg_profile_func_enter_bare();
__attribute__((no_instrument_function)) void __cyg_profile_func_enter_bare() {
  void *frame;
  __asm__ volatile("global.get __stack_pointer\n\tlocal.set %0" : "=r"(frame));
  traceEntered(frame);
}
#pragma clang diagnostic pop
}

namespace {

void *allocate(std::size_t size, std::size_t alignment) {
  // malloc's blocks are aligned for any fundamental type; a larger
  // alignment asks for a size that is a multiple of it.
  void *block = alignment <= alignof(std::max_align_t)
                    ? std::malloc(size == 0 ? 1 : size)
                    : std::aligned_alloc(alignment, (size + alignment - 1) /
                                                        alignment * alignment);
  if (block != nullptr) {
    traceAllocated(block, size);
  }
  return block;
}

void *allocateOrEnd(std::size_t size, std::size_t alignment) {
  void *block = allocate(size, alignment);
  // Built without exceptions, there is no std::bad_alloc to throw.
  if (block == nullptr) {
    std::abort();
  }
  return block;
}

void release(void *block) {
  if (block != nullptr) {
    traceReleased(block);
    std::free(block);
  }
}

constexpr std::size_t plain = alignof(std::max_align_t);

} // namespace

void *operator new(std::size_t size) { return allocateOrEnd(size, plain); }
void *operator new[](std::size_t size) { return allocateOrEnd(size, plain); }
void *operator new(std::size_t size,
                   const std::nothrow_t & /*unused*/) noexcept {
  return allocate(size, plain);
}
void *operator new[](std::size_t size,
                     const std::nothrow_t & /*unused*/) noexcept {
  return allocate(size, plain);
}
void *operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrEnd(size, static_cast<std::size_t>(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrEnd(size, static_cast<std::size_t>(alignment));
}
void *operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t & /*unused*/) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t & /*unused*/) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void *block) noexcept { release(block); }
void operator delete[](void *block) noexcept { release(block); }
void operator delete(void *block, std::size_t /*size*/) noexcept {
  release(block);
}
void operator delete[](void *block, std::size_t /*size*/) noexcept {
  release(block);
}
void operator delete(void *block, const std::nothrow_t & /*unused*/) noexcept {
  release(block);
}
void operator delete[](void *block,
                       const std::nothrow_t & /*unused*/) noexcept {
  release(block);
}
void operator delete(void *block, std::align_val_t /*alignment*/) noexcept {
  release(block);
}
void operator delete[](void *block, std::align_val_t /*alignment*/) noexcept {
  release(block);
}
void operator delete(void *block, std::size_t /*size*/,
                     std::align_val_t /*alignment*/) noexcept {
  release(block);
}
void operator delete[](void *block, std::size_t /*size*/,
                       std::align_val_t /*alignment*/) noexcept {
  release(block);
}
void operator delete(void *block, std::align_val_t /*alignment*/,
                     const std::nothrow_t & /*unused*/) noexcept {
  release(block);
}
void operator delete[](void *block, std::align_val_t /*alignment*/,
                       const std::nothrow_t & /*unused*/) noexcept {
  release(block);
}
