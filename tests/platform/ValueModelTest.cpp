/*
 * Tests the value model underneath the vault: how Value converts and compares, how Dictionary
 * orders, shares and indexes its keys, how KeyPath walks and sets through nested dictionaries, how
 * IdentitySet tracks members, and how UndoManager pairs undo with redo. Each test builds its own
 * objects, so tests share no state and can run in any order. The randomized tests use fixed seeds,
 * so a failing step repeats exactly on the next run. Several tests also check a reference
 * structure, a std::map or a std::vector, against the class on every step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "platform/Array.h"
#include "platform/Dictionary.h"
#include "platform/IdentitySet.h"
#include "platform/KeyPath.h"
#include "platform/Rect.h"
#include "platform/UndoManager.h"

namespace {

TEST(ValueTest, NumbersConvertAmongThemselvesAndOtherKindsFallBack) {
  struct Case {
    Value value;
    qint64 asInteger;
    double asDouble;
    bool asBool;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {Value::integer(-7), -7, -7.0, true},
      {Value::unsignedInteger(40100), 40100, 40100.0, true},
      {Value::real(5.9), 5, 5.9, true},
      {Value::real(-5.9), -5, -5.9, true},
      {Value::boolean(true), 1, 1.0, true},
      {Value::integer(0), 0, 0.0, false},
      // Values no stored file should hold must still convert without undefined behaviour.
      {Value::real(nan), 0, nan, true},
      {Value::real(1e300), std::numeric_limits<qint64>::max(), 1e300, true},
      {Value::real(-1e300), std::numeric_limits<qint64>::min(), -1e300, true},
      {Value(QStringLiteral("12")), 99, 99.0, true},
      {Value(), 99, 99.0, true},
  };
  for (const auto& c : cases) {
    // The trace tags every failure in this iteration with the value's description, so a failing
    // row can be told from the others.
    SCOPED_TRACE(c.value.debugDescription().toStdString());
    EXPECT_EQ(c.value.toInteger(99), c.asInteger);
    // NaN compares unequal to everything, itself included, so the NaN row needs isnan; EXPECT_EQ
    // would always fail on it.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(c.value.toDouble(99)));
    } else {
      EXPECT_EQ(c.value.toDouble(99), c.asDouble);
    }
    EXPECT_EQ(c.value.toBool(true), c.asBool);
  }
}

TEST(ValueTest, ContainersCompareByContentButIdentityIsSeparate) {
  auto a = Dictionary::create();
  auto b = Dictionary::create();
  // Both dictionaries are filled the same way but separately, so the equality below must recurse
  // into the nested array and compare the dates.
  for (const auto& d : {a, b}) {
    d->setValue(QStringLiteral("list"),
                Array::create({Value::integer(1), Value(QStringLiteral("x"))}));
    d->setValue(QStringLiteral("when"), Date{-3600.5});
  }
  EXPECT_EQ(Value(a), Value(b));
  // Equality compares content, while isSameObject compares which dictionary is held; the two equal
  // dictionaries are not the same object.
  EXPECT_FALSE(Value(a).isSameObject(Value(b)));
  EXPECT_TRUE(Value(a).isSameObject(Value(a)));
  // One extra key on one side is enough to break equality.
  b->setValue(QStringLiteral("extra"), Value::boolean(false));
  EXPECT_FALSE(Value(a) == Value(b));
  // A number's kind is part of its value: 1 and 1.0 are different stored values.
  EXPECT_FALSE(Value::integer(1) == Value::real(1.0));
  // A null DictRef gives an absent Value rather than an empty dictionary.
  EXPECT_TRUE(Value(DictRef()).isAbsent());
}

// Every kind of value survives being copied, moved and assigned, onto itself too, and from a
// value that what it replaces holds: its kind, its mutability and its content stay, and what a
// move leaves behind reads safely.
TEST(ValueTest, EveryKindSurvivesCopiesMovesAndAssignments) {
  const auto list = Array::create({Value(QStringLiteral("inside"))});
  auto dictionary = Dictionary::create();
  dictionary->setValue(QStringLiteral("k"), Value(QStringLiteral("v")));
  const std::vector<std::pair<const char*, Value>> values = {
      {"absent", Value()},
      {"null", Value::null()},
      {"string", Value(QStringLiteral("text"))},
      {"empty string", Value(QString())},
      {"long string", Value(QString(100000, QLatin1Char('x')))},
      {"mutable string", Value::mutableString(QStringLiteral("m"))},
      {"integer", Value::integer(-7)},
      {"unsigned", Value::unsignedInteger(~quint64{0})},
      {"double", Value::real(2.5)},
      {"boolean", Value::boolean(true)},
      {"date", Value(Date{12.5})},
      {"data", Value::data(QByteArray("\x00\x01", 2))},
      {"mutable data", Value::data(QByteArray("d"), true)},
      {"rectangle", Value(Rect{1, 2, 3, 4})},
      {"array", Value(list)},
      {"dictionary", Value(dictionary)},
  };
  for (const auto& entry : values) {
    const char* name = entry.first;
    const Value& original = entry.second;
    // Checked after every copy, move and assignment below: the kind, the mutability and the
    // content must match the original.
    const auto same = [&](const Value& v) {
      EXPECT_EQ(v.type(), original.type()) << name;
      EXPECT_EQ(v.isMutable(), original.isMutable()) << name;
      EXPECT_TRUE(v == original) << name << ": " << v.debugDescription().toStdString();
    };
    Value copy(original);
    same(copy);
    Value moved(std::move(copy));
    same(moved);
    // What a move leaves behind still reads, as the scalar it was or as nothing: reading a
    // moved-from value is what is tested.
    // NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_TRUE(copy == copy) << name;
    // A moved-from value may still equal the original, as a scalar does, or it may read as empty;
    // either passes, but reading it must not fail.
    EXPECT_TRUE(copy.toData().isEmpty() || copy == original) << name;
    EXPECT_TRUE(copy.toString().isEmpty() || copy == original) << name;
    EXPECT_EQ(copy.toRect(), copy == original ? original.toRect() : Rect{}) << name;
    EXPECT_FALSE(copy.debugDescription().isNull()) << name;
    // NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    Value assigned = Value::integer(1);
    assigned = moved;
    same(assigned);
    // Self-assignment must not release the held content before it is copied back.
    assigned = assigned;  // NOLINT: assigning a value to itself is what is tested
    same(assigned);
    // The target holds a string that is released during the move-assignment; the incoming value
    // must come through that release unchanged.
    Value moveAssigned(QStringLiteral("before"));
    moveAssigned = std::move(moved);
    same(moveAssigned);
    // Assigned the one value of the dictionary it alone holds: the value outlives it.
    auto only = Dictionary::create();
    // Setting an absent value removes a key, so an absent original is stored as null to keep one
    // entry in the dictionary.
    only->setValue(QStringLiteral("only"), original.isAbsent() ? Value::null() : original);
    Value holder(std::move(only));
    // The holder is the only owner of the dictionary. Assigning it a value read out of that
    // dictionary releases the dictionary during the assignment, so the value has to be taken
    // before the old content goes.
    holder = holder.dictionaryPointer()->value(u"only");
    if (!original.isAbsent()) same(holder);
  }
}

// Keys are listed in the order they were first set. Assigning an absent Value deletes the key and
// closes the gap.
TEST(DictionaryTest, KeepsInsertionOrderAndRemovesOnAbsent) {
  auto d = Dictionary::create();
  d->setValue(QStringLiteral("z"), Value::integer(1));
  d->setValue(QStringLiteral("a"), Value::integer(2));
  d->setValue(QStringLiteral("m"), Value::integer(3));
  d->setValue(QStringLiteral("z"), Value::integer(4));  // replacing keeps the position
  EXPECT_EQ(d->keys(),
            (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
  // This removes "a" from the middle of the list, which leaves z then m.
  d->setValue(QStringLiteral("a"), Value());
  EXPECT_EQ(d->keys(), (QStringList{QStringLiteral("z"), QStringLiteral("m")}));
  EXPECT_EQ(d->value(u"z").toInteger(), 4);
  EXPECT_TRUE(d->value(u"a").isAbsent());
}

// Dictionaries share one key list until one of them adds or removes a key.
TEST(DictionaryTest, ASharedKeyListNeverLeaksAnEditIntoAnotherDictionary) {
  // One immutable key list is handed to every dictionary created below. Its count staying at 2
  // shows that no edit ever grew it in place.
  const auto keys = std::make_shared<const DictionaryKeys>(
      std::vector{QStringLiteral("name"), QStringLiteral("url")});
  const struct {
    const char* what;
    std::function<void(Dictionary&)> edit;
    QStringList keysAfter;
  } cases[] = {
      {"new key",
       [](Dictionary& d) { d.setValue(QStringLiteral("pin"), QStringLiteral("1")); },
       {QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("pin")}},
      {"removed key", [](Dictionary& d) { d.removeValue(u"name"); }, {QStringLiteral("url")}},
      {"replaced value",
       [](Dictionary& d) { d.setValue(QStringLiteral("url"), QStringLiteral("x")); },
       {QStringLiteral("name"), QStringLiteral("url")}},
      {"emptied", [](Dictionary& d) { d.removeAll(); }, {}},
  };
  // For each case a fresh dictionary a is built on the shared list, and its copy b starts out
  // sharing that list. Only b is edited. Afterwards a's keys and its url value must be untouched,
  // even after a value-only replacement that adds no key.
  for (const auto& c : cases) {
    const DictRef a =
        Dictionary::create(keys, {Value(QStringLiteral("A")), Value(QStringLiteral("a.example"))});
    const DictRef b = a->copy();
    ASSERT_EQ(b->keyList(), a->keyList()) << c.what;
    c.edit(*b);
    EXPECT_EQ(b->keys(), c.keysAfter) << c.what;
    EXPECT_EQ(a->keys(), (QStringList{QStringLiteral("name"), QStringLiteral("url")})) << c.what;
    EXPECT_EQ(a->value(u"url").toString(), u"a.example") << c.what;
    EXPECT_EQ(keys->count(), 2) << c.what;
  }
  // Two keys with one value do not match, so create returns null instead of a dictionary.
  EXPECT_EQ(Dictionary::create(keys, {Value(QStringLiteral("one value only"))}), nullptr);

  // Dictionaries of one list that all gain the same key go on sharing one longer list.
  const DictRef first =
      Dictionary::create(keys, {Value(QStringLiteral("A")), Value(QStringLiteral("a"))});
  const DictRef second = first->copy();
  const DictRef third = first->copy();
  // first and second add the same key and end up on one longer list; third adds a different key
  // and gets a list of its own.
  first->setValue(QStringLiteral("pin"), QStringLiteral("1"));
  second->setValue(QStringLiteral("pin"), QStringLiteral("2"));
  third->setValue(QStringLiteral("note"), QStringLiteral("3"));
  EXPECT_EQ(first->keyList(), second->keyList());
  EXPECT_NE(first->keyList(), third->keyList());
  EXPECT_EQ(second->value(u"pin").toString(), u"2");
  EXPECT_EQ(third->keys(),
            (QStringList{QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("note")}));
  // Removing a key from second must not touch first, even though the two shared the longer list.
  second->removeValue(u"name");
  EXPECT_EQ(first->keys(),
            (QStringList{QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("pin")}));
  EXPECT_EQ(keys->count(), 2);
}

TEST(DictionaryTest, LargeDictionariesAgreeWithAReferenceMapThroughEdits) {
  // Past a few dozen keys lookups go through a hash index; it must follow every edit.
  auto d = Dictionary::create();
  std::map<QString, qint64> reference;
  // Keys come from 80 names and about one step in three is a removal, so the dictionary grows past
  // a few dozen keys and the index is updated on both additions and removals. The fixed seed makes
  // the run repeatable.
  std::mt19937 rng(7);
  for (int step = 0; step < 5000; ++step) {
    const QString key = QStringLiteral("k%1").arg(rng() % 80);
    if (rng() % 3 == 0) {
      d->removeValue(key);
      reference.erase(key);
    } else {
      d->setValue(key, Value::integer(step));
      reference[key] = step;
    }
    // The probe is a random name, present or not. Whether it is absent has to agree with the map,
    // and when it is present its value has to agree too.
    const QString probe = QStringLiteral("k%1").arg(rng() % 80);
    const auto found = reference.find(probe);
    ASSERT_EQ(d->value(probe).isAbsent(), found == reference.end()) << step;
    if (found != reference.end()) {
      ASSERT_EQ(d->value(probe).toInteger(), found->second);
    }
  }
  EXPECT_EQ(d->count(), static_cast<qsizetype>(reference.size()));
}

TEST(DictionaryTest, CopyIsShallowAndLeavesTheAttachmentBehind) {
  // An empty subclass, used only so there is an attachment whose presence can be checked.
  struct Note : DictionaryAttachment {};
  auto category = Dictionary::create();
  auto color = Dictionary::create();
  category->setValue(QStringLiteral("cat_backColor"), color);
  category->setAttachment(std::make_unique<Note>());
  const DictRef copy = category->copy();
  // The copy holds the very same color dictionary, not a copy of it, so the copy is shallow.
  EXPECT_EQ(copy->value(u"cat_backColor").toDictionary(), color);
  // The attachment stays with the original only; the copy gets none and the original keeps its
  // single key.
  EXPECT_EQ(copy->attachment(), nullptr);
  EXPECT_NE(category->attachment(), nullptr);
  EXPECT_EQ(category->count(), 1);
}

TEST(KeyPathTest, WalksThroughSharedDictionaries) {
  auto category = Dictionary::create();
  category->setValue(QStringLiteral("cat_category"), QStringLiteral("Banks"));
  auto record = Dictionary::create();
  record->setValue(QStringLiteral("categoryPtr"), category);
  record->setValue(QStringLiteral("name"), QStringLiteral("Alpha"));

  // Each segment of the dotted path is looked up in the dictionary that the previous segment
  // produced.
  EXPECT_EQ(KeyPath::valueForKeyPath(record, u"categoryPtr.cat_category").toString(), u"Banks");
  EXPECT_EQ(KeyPath::valueForKeyPath(record, u"name").toString(), u"Alpha");
  // A segment applied to a string gives absent, as does a missing first segment or a null root.
  EXPECT_TRUE(KeyPath::valueForKeyPath(record, u"name.length").isAbsent());
  EXPECT_TRUE(KeyPath::valueForKeyPath(record, u"missing.cat_category").isAbsent());
  EXPECT_TRUE(KeyPath::valueForKeyPath(DictRef(), u"name").isAbsent());

  // Setting through the path writes into the category object that the record shares, so the change
  // shows through category.
  ASSERT_TRUE(
      KeyPath::setValueForKeyPath(*record, u"categoryPtr.cat_category", QStringLiteral("Mail")));
  EXPECT_EQ(category->value(u"cat_category").toString(), u"Mail");
  // The set fails and returns false when a segment before the last is not a dictionary.
  EXPECT_FALSE(KeyPath::setValueForKeyPath(*record, u"name.x", Value::integer(1)));
}

TEST(IdentitySetTest, AgreesWithAReferenceListAndKeepsOrderThroughSweeps) {
  std::vector<DictRef> pool;
  pool.reserve(200);
  for (int i = 0; i < 200; ++i) pool.push_back(Dictionary::create());
  IdentitySet set;
  std::vector<DictRef> reference;
  std::mt19937 rng(11);
  // Each step either appends or removes a random member of the pool. append returns true only for
  // a new member and remove returns true only for a present one; a vector searched linearly gives
  // the expected answers. The final comparison also requires that removals keep the remaining
  // members in order.
  for (int step = 0; step < 20000; ++step) {
    const DictRef& d = pool[rng() % pool.size()];
    const auto at = std::find(reference.begin(), reference.end(), d);
    if (rng() % 2) {
      ASSERT_EQ(set.append(d), at == reference.end());
      if (at == reference.end()) reference.push_back(d);
    } else {
      ASSERT_EQ(set.remove(d.get()), at != reference.end());
      if (at != reference.end()) reference.erase(at);
    }
  }
  EXPECT_EQ(set.toVector(), reference);
  // An equal but different dictionary is another member.
  auto twin = Dictionary::create();
  EXPECT_FALSE(set.contains(twin.get()));
}

}  // namespace

namespace {

TEST(UndoManagerTest, PairsRegisteringTheirTwinsAlternateUndoAndRedo) {
  UndoManager undo;
  std::vector<int> list;
  // The pair of an edit: each step changes the list and registers the other.
  std::function<void(int)> add, remove;
  add = [&](int v) {
    list.push_back(v);
    // The closure captures v by value so each step undoes its own number. The other captures are
    // by reference and rely on list, undo and the pair outliving the manager's use of them.
    undo.registerUndo([&, v] { remove(v); });
    undo.setActionName(QStringLiteral("Add Record"));
  };
  remove = [&](int v) {
    std::erase(list, v);
    undo.registerUndo([&, v] { add(v); });
    undo.setActionName(QStringLiteral("Delete Record"));
  };
  add(1);
  add(2);
  EXPECT_EQ(undo.undoMenuItemTitle(), u"Undo Add Record");
  undo.undo();
  EXPECT_EQ(list, std::vector<int>{1});
  // What remove registered while it was being undone became the redo step, named by the action
  // name that remove set.
  EXPECT_EQ(undo.redoMenuItemTitle(), u"Redo Delete Record");
  undo.redo();
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  // Two undos take back the redone 2 and then 1, which empties the undo stack.
  undo.undo();
  undo.undo();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(undo.canUndo());
  undo.redo();
  EXPECT_EQ(list, std::vector<int>{1});
  // A new edit drops what could be redone.
  add(3);
  EXPECT_FALSE(undo.canRedo());
  // With nothing to redo, the title has no action name.
  EXPECT_EQ(undo.redoMenuItemTitle(), u"Redo");
}

}  // namespace
