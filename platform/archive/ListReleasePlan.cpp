#include "platform/archive/ListReleasePlan.h"

#include <algorithm>
#include <bit>

namespace {
using Object = BinaryPropertyListView::Object;
using Type = BinaryPropertyListView::Type;

constexpr quint32 kKept = 0xFFFFFFFF;  // read to the end

// Marks, reader by reader, every object a reader can reach and the bytes that reading it
// takes: its entry in the offset table, its own bytes, and for a UID the entry in $objects.
class Walk {
 public:
  Walk(const BinaryPropertyListView& plist, const Object& objects, const Object& list,
       quint64 blockSize)
      : plist_(plist),
        objects_(objects),
        list_(list),
        blockShift_(std::countr_zero(blockSize)),
        readers_(plist.objectCount(), 0),
        blocks_(((plist.size() - 1) >> blockShift_) + 1, 0) {}

  // Everything outside the list's elements: the archive's dictionary and all it reaches, the
  // root and its class among them, and the trailer. Of $objects and the list only the marker
  // and count: their entries are read one by one, each marked with its reader.
  bool walkArchive() {
    markBytes(plist_.size() - BinaryPropertyListView::kTrailerSize, plist_.size(), kKept);
    return walk(plist_.topObject(), kKept);
  }

  // Element i of the list: its entry there, and all it reaches.
  bool walkElement(quint64 i) {
    const auto reader = static_cast<quint32>(i + 1);
    const quint64 width = static_cast<quint64>(plist_.refSize());
    markBytes(list_.payload + i * width, list_.payload + (i + 1) * width, reader);
    auto ref = plist_.reference(list_, i);
    return ref && walk(ref.value(), reader);
  }

  const std::vector<quint32>& blocks() const { return blocks_; }

 private:
  bool walk(quint64 start, quint32 reader) {
    stack_.assign(1, start);
    while (!stack_.empty()) {
      const quint64 index = stack_.back();
      stack_.pop_back();
      const bool wholeList = index == objects_.index || index == list_.index;
      // An element that reaches them could read any object.
      if (wholeList && reader != kKept) return false;
      // Elements are walked last first: an object already reached is read last by a later
      // element (or to the end), and so is all it reaches.
      quint32& mark = readers_[index];
      if (mark != 0) continue;
      mark = reader;
      markEntry(index, reader);
      auto object = plist_.object(index);
      if (!object) return false;
      const Object& o = object.value();
      if (wholeList) {
        markBytes(o.offset, o.payload, reader);
        continue;
      }
      markBytes(o.offset, std::min(plist_.end(o), plist_.size()), reader);
      if (!follow(o, reader)) return false;
    }
    return true;
  }

  bool follow(const Object& o, quint32 reader) {
    if (o.type == Type::Uid) return followUid(o.bits, reader);
    quint64 references = 0;
    if (o.type == Type::Dictionary)
      references = 2 * o.count;
    else if (o.type == Type::Array || o.type == Type::Set)
      references = o.count;
    for (quint64 i = 0; i < references; ++i) {
      auto ref = plist_.reference(o, i);
      if (!ref) return false;
      const quint64 index = ref.value();
      if (readers_[index] != 0 && index != objects_.index && index != list_.index) continue;
      // Most references are to UIDs: taken here, without a trip through the stack.
      const std::optional<BinaryPropertyListView::UidObject> uid = plist_.uidObject(index);
      if (!uid) {
        stack_.push_back(index);
        continue;
      }
      readers_[index] = reader;
      markEntry(index, reader);
      markBytes(uid->offset, uid->end, reader);
      if (!followUid(uid->value, reader)) return false;
    }
    return true;
  }

  bool followUid(quint64 uid, quint32 reader) {
    if (uid >= objects_.count) return true;  // decoding refuses it
    const quint64 width = static_cast<quint64>(plist_.refSize());
    markBytes(objects_.payload + uid * width, objects_.payload + (uid + 1) * width, reader);
    auto target = plist_.reference(objects_, uid);
    if (!target) return false;
    stack_.push_back(target.value());
    return true;
  }

  void markEntry(quint64 index, quint32 reader) {
    const auto width = static_cast<quint64>(plist_.offsetSize());
    const quint64 entry = plist_.offsetTableOffset() + index * width;
    markBytes(entry, entry + width, reader);
  }

  void markBytes(quint64 from, quint64 to, quint32 reader) {
    if (from >= to) return;
    for (quint64 b = from >> blockShift_; b <= (to - 1) >> blockShift_; ++b)
      blocks_[b] = std::max(blocks_[b], reader);
  }

  const BinaryPropertyListView& plist_;
  const Object& objects_;
  const Object& list_;
  const int blockShift_;          // blocks are a power of two long: a division a byte cost a third
  std::vector<quint32> readers_;  // by object: the last reader that reaches it
  std::vector<quint32> blocks_;   // by block: the last reader of a byte of it
  std::vector<quint64> stack_;
};

// The list the root dictionary names first under NS.objects, as decoding takes it.
std::optional<Object> rootList(const BinaryPropertyListView& plist, const Object& objects,
                               quint64 rootUid) {
  if (rootUid >= objects.count) return std::nullopt;
  auto ref = plist.reference(objects, rootUid);
  if (!ref) return std::nullopt;
  auto root = plist.object(ref.value());
  if (!root || root.value().type != Type::Dictionary) return std::nullopt;
  for (quint64 i = 0; i < root.value().count; ++i) {
    auto keyRef = plist.reference(root.value(), i);
    if (!keyRef) return std::nullopt;
    auto key = plist.object(keyRef.value());
    if (!key || !key.value().isString()) return std::nullopt;
    if (!plist.textEquals(key.value(), QLatin1StringView("NS.objects"))) continue;
    auto valueRef = plist.reference(root.value(), root.value().count + i);
    if (!valueRef) return std::nullopt;
    auto list = plist.object(valueRef.value());
    if (!list || list.value().type != Type::Array) return std::nullopt;
    return list.value();
  }
  return std::nullopt;
}
}  // namespace

std::optional<ListReleasePlan> ListReleasePlan::make(const BinaryPropertyListView& plist,
                                                     const Object& objects, quint64 rootUid,
                                                     quint64 blockSize) {
  if (!std::has_single_bit(blockSize)) return std::nullopt;
  const std::optional<Object> list = rootList(plist, objects, rootUid);
  if (!list || list->count >= kKept - 1) return std::nullopt;
  ListReleasePlan plan;
  {
    Walk walk(plist, objects, *list, blockSize);
    if (!walk.walkArchive()) return std::nullopt;
    for (quint64 i = list->count; i-- > 0;)
      if (!walk.walkElement(i)) return std::nullopt;
    const std::vector<quint32>& blocks = walk.blocks();
    for (quint64 b = 0; b < blocks.size(); ++b)
      if (blocks[b] != kKept) plan.order_.push_back({blocks[b], b});
  }
  std::stable_sort(plan.order_.begin(), plan.order_.end(),
                   [](const Block& a, const Block& b) { return a.lastReader < b.lastReader; });
  return plan;
}
