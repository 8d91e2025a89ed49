// Number codes of the OBJ lists and their widening.
#include "tool/obj_lists.h"

#include <cstring>
#include <new>

#include "tool/run_end.h"

namespace {

// Completes the message "Out of memory while keeping the OBJ lists", with which every failed
// growth in this file ends the run.
constexpr const char* kKeepingLists = "keeping the OBJ lists";

template <class T>
void AppendOrEnd(GrowArray<T>& list, T value) {
  if (!list.Append(value)) EndOnExhaustedMemory(kKeepingLists);
}

// Every code moves to the wider array, whose block is the only one left.
template <class From, class To>
void MoveCodes(GrowArray<From>& from, GrowArray<To>& to) {
  // This leaves room for every moved code plus the one code that Push appends next, so that append
  // needs no further growth.
  if (!to.ReserveExact(int64_t(from.count()) + 1)) EndOnExhaustedMemory(kKeepingLists);
  for (From code : from) to.Append(To(code));
  from.Clear(true);
}

}  // namespace

void ObjNumberList::Push(double value) {
  // The code is found first because it decides the width. For example, the 257th distinct value
  // gets code 256, which is too big for a byte, so the byte codes move to 16-bit ones before it is
  // stored.
  const uint32_t code = CodeOf(value);
  WidenFor(code);
  if (width_ == 1) {
    AppendOrEnd(bytes_, uint8_t(code));
  } else if (width_ == 2) {
    AppendOrEnd(halves_, uint16_t(code));
  } else {
    AppendOrEnd(words_, code);
  }
}

int32_t ObjNumberList::Count() const {
  return width_ == 1 ? bytes_.count() : width_ == 2 ? halves_.count() : words_.count();
}

uint32_t ObjNumberList::CodeAt(int32_t i) const {
  return width_ == 1 ? bytes_[i] : width_ == 2 ? halves_[i] : words_[i];
}

void ObjNumberList::Release() {
  values_ = {};
  codeOfBits_ = {};
  width_ = 1;
  bytes_.Clear(true);
  halves_.Clear(true);
  words_.Clear(true);
}

uint32_t ObjNumberList::CodeOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  try {
    // The map is keyed by the value's bits, so 0.0 and -0.0 get different codes. A new value's
    // code is the number of values already held, so codes run 0, 1, 2 in order of first
    // appearance.
    const auto [at, added] = codeOfBits_.try_emplace(bits, uint32_t(values_.size()));
    if (added) values_.push_back(value);
    return at->second;
  } catch (const std::bad_alloc&) {
    EndOnExhaustedMemory(kKeepingLists);
  }
}

void ObjNumberList::WidenFor(uint32_t code) {
  if (width_ == 1 && code > UINT8_MAX) {
    MoveCodes(bytes_, halves_);
    width_ = 2;
  }
  if (width_ == 2 && code > UINT16_MAX) {
    MoveCodes(halves_, words_);
    width_ = 4;
  }
}

void ObjFaceList::Push(double firstVertex) {
  AppendOrEnd(firsts_, firstVertex);
}
