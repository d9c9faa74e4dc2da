/*
 * Describes a fetch as plain data: which records to take, in what order and how many. A predicate
 * is a tree of constant nodes, with tests of one field as leaves, joined by &&, || and ! and read
 * from the root down. Nothing here runs a query; the descriptor only carries the tree, the sort
 * keys and the limit.
 */
#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"

#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace varnik {

enum class CompareOp { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual };

// A condition over a record's stored fields. It runs as SQL against the store and in memory against the
// context's unsaved changes, so a fetch sees both. Values: QUuid, QString, double, qint64, bool.
template <class Field> class Predicate {
public:
    // The kind decides which members count: compare uses field, op and value, the null tests field
    // alone, andOp and orOp both children, and notOp only left, with right null.
    struct Node {
        enum class Kind { all, compare, isNull, isNotNull, andOp, orOp, notOp } kind = Kind::all;
        Field field{};
        CompareOp op = CompareOp::equal;
        QVariant value;
        std::shared_ptr<const Node> left;
        std::shared_ptr<const Node> right;
    };

    // Even the default predicate allocates a node, so root() can dereference it; a moved-from
    // predicate has none and must not be read.
    Predicate()
        : m_root(std::make_shared<Node>()) {}

    static Predicate compare(Field field, CompareOp op, QVariant value) {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::compare;
        node->field = field;
        node->op = op;
        node->value = std::move(value);
        return Predicate(std::move(node));
    }
    static Predicate equal(Field field, QVariant value) {
        return compare(field, CompareOp::equal, std::move(value));
    }
    static Predicate notEqual(Field field, QVariant value) {
        return compare(field, CompareOp::notEqual, std::move(value));
    }
    static Predicate isNull(Field field) { return unary(Node::Kind::isNull, field); }
    static Predicate isNotNull(Field field) { return unary(Node::Kind::isNotNull, field); }

    // Unlike the built-in operators, these evaluate both operands.
    friend Predicate operator&&(const Predicate& a, const Predicate& b) {
        return binary(Node::Kind::andOp, a, b);
    }
    friend Predicate operator||(const Predicate& a, const Predicate& b) {
        return binary(Node::Kind::orOp, a, b);
    }
    friend Predicate operator!(const Predicate& a) {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::notOp;
        node->left = a.m_root;
        return Predicate(std::move(node));
    }

    const Node& root() const { return *m_root; }
    // Looks at the root's kind alone: two default predicates joined with && have an andOp root and
    // give false.
    bool matchesAll() const { return m_root->kind == Node::Kind::all; }

private:
    explicit Predicate(std::shared_ptr<const Node> root)
        : m_root(std::move(root)) {}
    static Predicate unary(typename Node::Kind kind, Field field) {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->field = field;
        return Predicate(std::move(node));
    }
    static Predicate binary(typename Node::Kind kind, const Predicate& a, const Predicate& b) {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->left = a.m_root;
        node->right = b.m_root;
        return Predicate(std::move(node));
    }
    // Const because predicates share nodes: after c = a && b, c's left child is a's own root, and
    // it outlives a.
    std::shared_ptr<const Node> m_root;
};

template <class Field> struct SortKey {
    Field field;
    bool ascending = true;
};

template <class Field> struct FetchDescriptor {
    Predicate<Field> predicate;
    std::vector<SortKey<Field>> sortBy;
    std::optional<qint64> fetchLimit;
};

using BoardPredicate = Predicate<BoardField>;
using EntryPredicate = Predicate<EntryField>;
using BoardFetch = FetchDescriptor<BoardField>;
using EntryFetch = FetchDescriptor<EntryField>;

// The standard orders: sortOrder, then createdAt, then the identifier's text.
inline std::vector<SortKey<BoardField>> standardBoardOrder() {
    // Naming only the field leaves ascending true; id settles ties between boards with equal
    // sortOrder and createdAt.
    return {{BoardField::sortOrder}, {BoardField::createdAt}, {BoardField::id}};
}
inline std::vector<SortKey<EntryField>> standardEntryOrder() {
    return {{EntryField::sortOrder}, {EntryField::createdAt}, {EntryField::id}};
}

} // namespace varnik
