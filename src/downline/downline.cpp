#include "downline.h"

#include <algorithm>

#include "contactschema.h"
#include "introducerrule.h"
#include "recordstore.h"
#include "textrules.h"

namespace downline {

namespace {

// A field's text of a record: read in place where the store allows it, else copied into scratch.
std::string_view FieldText(const data::RecordStore& store, size_t row, std::optional<size_t> field,
                           std::string& scratch) {
  if (!field) return {};
  if (store.IsTextField(*field)) return store.TextViewAt(row, *field);
  scratch = store.TextAt(row, *field);
  return scratch;
}

uint32_t ToId(size_t value) { return static_cast<uint32_t>(value); }

}  // namespace

// ---- the index ------------------------------------------------------------------------------

void IntroducerIndex::TextIds::Reserve(size_t texts) {
  texts_.reserve(texts);
  while (slots_.size() < 2 * texts) Grow();
}

uint64_t IntroducerIndex::TextIds::Hash(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a: names and introducers are a few bytes
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash ^ (hash >> 29);
}

size_t IntroducerIndex::TextIds::SlotOf(std::string_view text, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const auto shortHash = static_cast<uint32_t>(hash);
  for (size_t slot = static_cast<size_t>(hash * 0x9E3779B97F4A7C15ull >> 32) & mask;; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.id == Empty || (s.hash == shortHash && texts_[s.id] == text)) return slot;
  }
}

void IntroducerIndex::TextIds::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<size_t>(16, old.size() * 2), Slot());
  for (const Slot& s : old)
    if (s.id != Empty) slots_[SlotOf(texts_[s.id], Hash(texts_[s.id]))] = s;
}

uint32_t IntroducerIndex::TextIds::Add(std::string_view text) {
  if (2 * (texts_.size() + 1) > slots_.size()) Grow();
  const uint64_t hash = Hash(text);
  Slot& slot = slots_[SlotOf(text, hash)];
  if (slot.id == Empty) {
    slot = {static_cast<uint32_t>(hash), ToId(texts_.size())};
    texts_.push_back(text);
  }
  return slot.id;
}

std::optional<uint32_t> IntroducerIndex::TextIds::Find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[SlotOf(text, Hash(text))];
  if (slot.id == Empty) return std::nullopt;
  return slot.id;
}

IntroducerIndex::IntroducerIndex(const data::RecordStore& store) {
  const auto nameField = store.FindField(data::kFieldName);
  const auto introducerField = store.FindField(data::kFieldIntroducer);
  const size_t count = static_cast<size_t>(store.RecordCount());

  // One pass over the records; the texts go into two buffers first, so that the tables below can
  // hold views of them that stay valid.
  std::vector<Span> rowKey(count);
  std::vector<Span> rowName(count);
  std::string scratch;
  for (size_t row = 0; row < count; ++row) {
    const std::string key = IntroducerKey(FieldText(store, row, introducerField, scratch));
    rowKey[row] = {ToId(keyText_.size()), ToId(key.size())};
    keyText_ += key;
    const std::string_view name = publicfunction::TrimView(FieldText(store, row, nameField, scratch));
    rowName[row] = {ToId(nameText_.size()), ToId(name.size())};
    nameText_ += name;
  }

  // Introducer keys, and the rows of each in record order.
  std::vector<uint32_t> rowKeyId(count, Node::kNone);
  std::vector<uint32_t> keyCounts;
  keyIds_.Reserve(count);
  for (size_t row = 0; row < count; ++row) {
    if (rowKey[row].size == 0) continue;  // a blank introducer: introduced by nobody
    const uint32_t key = keyIds_.Add(std::string_view(keyText_.data() + rowKey[row].offset, rowKey[row].size));
    if (key == keyCounts.size()) {
      keyCounts.push_back(0);
      keyLengths_.push_back(rowKey[row].size);
    }
    rowKeyId[row] = key;
    ++keyCounts[key];
  }
  std::sort(keyLengths_.begin(), keyLengths_.end());
  keyLengths_.erase(std::unique(keyLengths_.begin(), keyLengths_.end()), keyLengths_.end());
  keyRowStart_.assign(keyCounts.size() + 1, 0);
  for (size_t k = 0; k < keyCounts.size(); ++k) keyRowStart_[k + 1] = keyRowStart_[k] + keyCounts[k];
  keyRows_.resize(keyRowStart_.back());
  std::vector<uint32_t> filled(keyRowStart_.begin(), keyRowStart_.end() - 1);
  for (size_t row = 0; row < count; ++row)
    if (rowKeyId[row] != Node::kNone) keyRows_[filled[rowKeyId[row]]++] = ToId(row);

  // People: a name is a person; every record without a name is a person of its own.
  rowPerson_.resize(count);
  personIds_.Reserve(count);
  for (size_t row = 0; row < count; ++row) {
    uint32_t person = ToId(personFirstRow_.size());
    if (rowName[row].size > 0) {
      const uint32_t named = personIds_.Add(std::string_view(nameText_.data() + rowName[row].offset, rowName[row].size));
      if (named == namedPerson_.size()) namedPerson_.push_back(person);
      person = namedPerson_[named];
    }
    if (person == personFirstRow_.size()) {
      personFirstRow_.push_back(ToId(row));
      personRecords_.push_back(0);
      personName_.push_back(rowName[row]);
    }
    ++personRecords_[person];
    rowPerson_[row] = person;
  }
}

void IntroducerIndex::AppendRowsIntroducedBy(std::string_view nameKey, std::vector<uint32_t>& rows) const {
  // Every key the rule can find in the name is one of its pieces: each piece of a length some key
  // has is looked up.
  const size_t before = rows.size();
  int hits = 0;
  for (const size_t length : keyLengths_) {
    if (length > nameKey.size()) break;
    for (size_t pos = 0; pos + length <= nameKey.size(); ++pos) {
      const auto key = keyIds_.Find(nameKey.substr(pos, length));
      if (!key) continue;
      ++hits;
      rows.insert(rows.end(), keyRows_.begin() + keyRowStart_[*key], keyRows_.begin() + keyRowStart_[*key + 1]);
    }
  }
  // Rows of several keys are put back in record order; a key found twice in the name gave its
  // rows twice.
  if (hits > 1) {
    std::sort(rows.begin() + static_cast<std::ptrdiff_t>(before), rows.end());
    rows.erase(std::unique(rows.begin() + static_cast<std::ptrdiff_t>(before), rows.end()), rows.end());
  }
}

std::vector<size_t> IntroducerIndex::RowsIntroducedBy(std::string_view name) const {
  std::vector<uint32_t> rows;
  AppendRowsIntroducedBy(NameKey(name), rows);
  return {rows.begin(), rows.end()};
}

std::optional<uint32_t> IntroducerIndex::PersonNamed(std::string_view name) const {
  const auto named = personIds_.Find(publicfunction::TrimView(name));
  if (!named) return std::nullopt;
  return namedPerson_[*named];
}

std::string_view IntroducerIndex::PersonName(uint32_t person) const {
  return {nameText_.data() + personName_[person].offset, personName_[person].size};
}

// ---- the tree -------------------------------------------------------------------------------

namespace {

// Marks the people on cycles: the strongly connected groups of two or more among the nodes,
// with edges from each introducer to the people they introduced (edges of node v:
// edges[edgeStart[v] .. edgeStart[v + 1])). Tarjan's walk, without recursion: a downline can
// be a hundred thousand levels deep.
void MarkCycles(std::vector<Node>& nodes, const std::vector<uint32_t>& edgeStart, const std::vector<uint32_t>& edges) {
  const size_t n = nodes.size();
  std::vector<uint32_t> order(n, Node::kNone);
  std::vector<uint32_t> low(n, 0);
  std::vector<bool> onStack(n, false);
  std::vector<uint32_t> stack;
  struct Frame {
    uint32_t node;
    uint32_t next;  // the next of its edges to follow
  };
  std::vector<Frame> walk;
  uint32_t counter = 0;
  const auto enter = [&](uint32_t v) {
    order[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = true;
    walk.push_back({v, edgeStart[v]});
  };
  for (uint32_t start = 0; start < n; ++start) {
    if (order[start] != Node::kNone) continue;
    enter(start);
    while (!walk.empty()) {
      const uint32_t v = walk.back().node;
      if (walk.back().next < edgeStart[v + 1]) {
        const uint32_t w = edges[walk.back().next++];
        if (order[w] == Node::kNone)
          enter(w);
        else if (onStack[w])
          low[v] = std::min(low[v], order[w]);
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[v]);
      if (low[v] != order[v]) continue;
      const bool cycle = stack.back() != v;
      uint32_t w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        if (cycle) nodes[w].marks |= kInCycle;
      } while (w != v);
    }
  }
}

}  // namespace

Tree BuildDownline(const IntroducerIndex& index, std::string_view name) {
  Tree tree;
  std::vector<Node>& nodes = tree.nodes;
  nodes.reserve(index.PersonCount() + 1);  // at most everyone; pages never written cost nothing
  std::vector<uint32_t> nodeOfPerson(index.PersonCount(), Node::kNone);
  Node root;
  root.name = publicfunction::Trim(name);
  if (const auto person = root.name.empty() ? std::optional<uint32_t>() : index.PersonNamed(root.name)) {
    root.row = index.FirstRowOf(*person);
    root.records = index.RecordsOf(*person);
    nodeOfPerson[*person] = 0;
  }
  nodes.push_back(std::move(root));

  // Level by level: everyone the rule finds under a person becomes their child unless the walk
  // has met them already. Every edge is kept for the cycles.
  std::vector<uint32_t> seenBy(index.PersonCount(), Node::kNone);  // one child per person per introducer
  std::vector<uint32_t> edgeStart{0};
  std::vector<uint32_t> edges;
  std::vector<uint32_t> rows;
  for (uint32_t u = 0; u < nodes.size(); ++u) {
    rows.clear();
    index.AppendRowsIntroducedBy(NameKey(nodes[u].name), rows);
    const uint32_t depth = nodes[u].depth + 1;
    nodes[u].firstChild = ToId(nodes.size());
    for (const uint32_t row : rows) {
      const uint32_t person = index.PersonOfRow(row);
      if (seenBy[person] == u) continue;
      seenBy[person] = u;
      uint32_t v = nodeOfPerson[person];
      if (v == Node::kNone) {
        v = nodeOfPerson[person] = ToId(nodes.size());
        Node& child = nodes.emplace_back();
        child.name = index.PersonName(person);
        child.row = index.FirstRowOf(person);
        child.records = index.RecordsOf(person);
        child.parent = u;
        child.depth = depth;
      }
      if (v == u) nodes[u].marks |= kSelfIntroduced;
      edges.push_back(v);
    }
    nodes[u].childCount = ToId(nodes.size()) - nodes[u].firstChild;
    edgeStart.push_back(ToId(edges.size()));
  }

  MarkCycles(nodes, edgeStart, edges);
  // Children come after their introducer, so one backward sweep adds every downline up.
  for (size_t v = nodes.size() - 1; v > 0; --v) nodes[nodes[v].parent].downline += 1 + nodes[v].downline;
  return tree;
}

Tree BuildDownline(const data::RecordStore& store, std::string_view name) {
  const IntroducerIndex index(store);
  return BuildDownline(index, name);
}

std::vector<uint32_t> Tree::DisplayOrder() const {
  std::vector<uint32_t> order;
  if (nodes.empty()) return order;
  order.reserve(nodes.size());
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t v = pending.back();
    pending.pop_back();
    order.push_back(v);
    const Node& node = nodes[v];
    for (uint32_t c = node.childCount; c > 0; --c) pending.push_back(node.firstChild + c - 1);
  }
  return order;
}

std::optional<size_t> FindPersonRow(const data::RecordStore& store, std::optional<size_t> row, std::string_view name) {
  const auto nameField = store.FindField(data::kFieldName);
  if (!nameField) return std::nullopt;
  const size_t count = static_cast<size_t>(store.RecordCount());
  std::string scratch;
  const auto nameAt = [&](size_t r) { return publicfunction::TrimView(FieldText(store, r, nameField, scratch)); };
  if (row && *row < count && nameAt(*row) == name) return row;
  // A record without a name is known only by its row.
  if (name.empty()) return std::nullopt;
  for (size_t r = 0; r < count; ++r)
    if (nameAt(r) == name) return r;
  return std::nullopt;
}

}  // namespace downline
