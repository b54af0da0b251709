/*
 * Walks TypeDesc trees to decide whether a type may cross the bridge. Both walks record each
 * visited description in a set, so a record that refers to itself is entered once and the walk
 * ends. Check first asks HoldsChannel about the whole subtree, then checks by kind, descending
 * into elements, map keys and record fields, and prefixes a field's error with "field <name>: ".
 */
#include "core/bridge/type_desc.h"

#include <set>

namespace wisp {
namespace {

bool HoldsChannel(const TypeDesc& t, std::set<const TypeDesc*>& seen) {
  // A description already seen was searched on its first visit, so answering false here loses
  // nothing.
  if (!seen.insert(&t).second) return false;
  switch (t.kind) {
    case TypeKind::kChannel: return true;
    case TypeKind::kList:
    case TypeKind::kArray:
    case TypeKind::kOptional: return HoldsChannel(t.elem(), seen);
    case TypeKind::kMap: return HoldsChannel(t.key(), seen) || HoldsChannel(t.elem(), seen);
    case TypeKind::kRecord:
      for (const auto& f : t.fields)
        if (HoldsChannel(f.type(), seen)) return true;
      return false;
    default: return false;
  }
}

// Only strings, numbers and self-encoding text can name a JSON object member, so bool is refused.
bool ValidMapKey(const TypeDesc& k) {
  switch (k.kind) {
    case TypeKind::kString:
    case TypeKind::kInt:
    case TypeKind::kUint:
    case TypeKind::kFloat:
    case TypeKind::kText: return true;
    default: return false;
  }
}

Status Check(const TypeDesc& t, std::set<const TypeDesc*>& visited) {
  if (!visited.insert(&t).second) return {};
  std::set<const TypeDesc*> seen;
  // This runs at every level with a fresh set. For "[]Channel[string]" it fires at the list
  // itself, so the error names the outer type.
  if (HoldsChannel(t, seen)) return Errorf("type {} holds a Channel, which can only be a parameter", t.name);
  switch (t.kind) {
    case TypeKind::kInvalid: return Errorf("type {} cannot be encoded as JSON", t.name);
    case TypeKind::kList:
    case TypeKind::kArray:
    case TypeKind::kOptional: return Check(t.elem(), visited);
    case TypeKind::kMap:
      // The key is judged before the element, so a bad key is reported even when the element is
      // also bad.
      if (!ValidMapKey(t.key())) return Errorf("map key type {} cannot be encoded as JSON", t.key().name);
      return Check(t.elem(), visited);
    case TypeKind::kRecord:
      for (const auto& f : t.fields) {
        // The codec writes such a field as a member of its own; declarations
        // would flatten it. Refused until both agree.
        if (f.embed) return Errorf("field {}: the \"embed\" tag option is not supported", f.name);
        Status s = Check(f.type(), visited);
        if (!s.ok()) return Errorf("field {}: {}", f.name, s.Err());
      }
      return {};
    default: return {};
  }
}

}  // namespace

bool HasChannel(const TypeDesc& type) {
  std::set<const TypeDesc*> seen;
  return HoldsChannel(type, seen);
}

Status CheckType(const TypeDesc& type) {
  std::set<const TypeDesc*> visited;
  return Check(type, visited);
}

}  // namespace wisp
