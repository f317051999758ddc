#pragma once
// The two shapes of a spelling dictionary's nodes: the tree that editing works on (each node
// below one parent) and the file's shared form (equal sub-trees written once). Arrays hold
// node k at index k (index 0 unused), the root last.

#include "recognition/SpellingDictionaryFile.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace SpellingDictionaryTree {

using Node = SpellingDictionaryFile::Node;

// Expands the nodes of a file into a tree: a node reached from several parents is copied
// once per parent; each chain's nodes are numbered after what lies below them, the root
// last. False, with the reason, when a link names a node past the last, a node is reached
// from no word (a file cut short or overwritten), the links form a loop, a word is longer than
// SpellingDict_Class::kMaxWordLength, or the tree would hold more than SpellingDict_Class::kMaxExpandedNodes
// nodes.
[[nodiscard]] bool Expand(const std::vector<Node>& file, std::vector<Node>* tree, QString* error);

// One compression pass: the nodes reached from the root rebuilt into a new array, a node
// equal to one written already in this pass (letter, end mark and both links as they stand
// in the input) taking that node's place, and the rest of its chain with it. Repeated until
// the count stays, the passes merge equal sub-trees level by level.
std::vector<Node> CompressPass(const std::vector<Node>& in, uint32_t root);

} // namespace SpellingDictionaryTree
