#pragma once

// Named, fixed-capacity tables: an effect's typed parameters and the script
// interpreter's named definitions and nodes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelpa {

// Writes the text and one line feed to standard error. Every message of the
// framework, the script and the registry goes through here.
void printDiagnostic(std::string_view text);

// Formats "Could not find value for parameter %s\n" with the name, whole.
void reportMissing(std::string_view name);

// At most 128 entries, kept in insertion order, never removed. Lookups take the
// first entry whose name has the same bytes; later duplicates are never found.
template <typename T>
class ParameterTable {
 public:
  static constexpr int kCapacity = 128;

  struct Entry {
    T value;
    std::string name;
  };

  ParameterTable() {
    entries_.reserve(kCapacity);
    hashes_.reserve(kCapacity);
  }

  // Slot of the first entry with this name, or -1. Reports nothing.
  int indexOf(std::string_view name) const {
    size_t probe = 0;
    return lookup(name, hashName(name), probe);
  }

  // The first entry with this name, or null. Reports nothing.
  T* find(std::string_view name) {
    const int slot = indexOf(name);
    return slot < 0 ? nullptr : &entries_[static_cast<size_t>(slot)].value;
  }
  const T* find(std::string_view name) const {
    return const_cast<ParameterTable*>(this)->find(name);
  }

  // Appends without looking for the name first. 0 when stored; -1 and
  // "parameter could not be set!\n" when the table is full.
  int append(std::string_view name, T value) {
    if (count() >= kCapacity) {
      printDiagnostic("parameter could not be set!\n");
      return -1;
    }
    const std::uint32_t hash = hashName(name);
    size_t probe = 0;
    // Only the first entry of a name is indexed: later ones are never found.
    if (lookup(name, hash, probe) < 0) index_[probe] = static_cast<std::uint8_t>(count() + 1);
    entries_.push_back(Entry{std::move(value), std::string(name)});
    hashes_.push_back(hash);
    return 0;
  }

  // Replaces the value of the first entry with this name, or appends.
  int set(std::string_view name, T value) {
    if (T* existing = find(name)) {
      *existing = std::move(value);
      return 0;
    }
    return append(name, std::move(value));
  }

  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }
  // For the values; names stay as they were stored.
  std::vector<Entry>& entries() { return entries_; }

 private:
  // FNV-1a: picks the index position and is a cheap first test before the
  // bytes are compared.
  static std::uint32_t hashName(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  // Open addressing over twice the capacity, so a free position always ends
  // the probe. Leaves probe at the free position when the name is absent.
  int lookup(std::string_view name, std::uint32_t hash, size_t& probe) const {
    for (probe = hash % kIndexSize;; probe = (probe + 1) % kIndexSize) {
      const int slot = index_[probe] - 1;
      if (slot < 0) return -1;
      const size_t i = static_cast<size_t>(slot);
      if (hashes_[i] == hash && entries_[i].name == name) return slot;
    }
  }

  static constexpr size_t kIndexSize = 2 * kCapacity;
  std::vector<Entry> entries_;         // capacity reserved once, so value addresses stay put
  std::vector<std::uint32_t> hashes_;  // hashName of each entry's name, same slots
  std::array<std::uint8_t, kIndexSize> index_{};  // slot + 1 of a name's first entry; 0 = free
};

// A script value word typed by its first character: "%" gives an Int read from
// the rest, a decimal digit a Float read from the whole word, anything else the
// word itself as a String.
struct ScriptValue {
  enum class Type { Int, Float, String };
  Type type = Type::String;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string_view text;  // the whole word, for a String
};
ScriptValue typeScriptValue(std::string_view word);

// atoi on plain decimal text: leading white space, an optional sign, digits up
// to the first other character; 0 when nothing fits. Values beyond the 32-bit
// range saturate. Independent of the process locale.
int parseInt(std::string_view text);

// atof on plain decimal text: leading white space, an optional sign, digits, an
// optional "." and digits, an optional exponent; reading stops at the first
// character that does not fit, 0 when nothing fits. No hexadecimal, no inf or
// nan. Independent of the process locale.
double parseFloat(std::string_view text);

}  // namespace kelpa
