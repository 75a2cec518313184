/*
 * Tests the keyed archiver and unarchiver, both through whole round trips and through archives
 * built by hand from property-list objects. The helpers dict, archiveOf, classRecord and instance
 * let reader tests place UIDs, class records and keys exactly where each case needs them. Writer
 * tests parse the archive, write the parsed plist again with BinaryPropertyListWriter and require
 * the same bytes; they also read trailer bytes and pin a hash. Reader tests check the forms other
 * writers use, match error messages by substring, and check that objects named twice stay shared
 * and that work and memory stay bounded. Further tests cover data buffers shared with the input,
 * decoding from pages released along the way, and real archives in a fixture folder, which are
 * skipped when the folder is absent.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "ArchiveTestSupport.h"
#include "platform/Array.h"
#include "platform/Dictionary.h"
#include "platform/archive/BinaryPropertyListReader.h"
#include "platform/archive/BinaryPropertyListWriter.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/crypto/PlaintextPages.h"

namespace {
using P = PropertyListObject;

// Builds a Dictionary from entries in their given order, passing each one through setValue, so a
// repeated key gets whatever setValue does with an existing key. Mutable by default; callers pass
// false to get the immutable kind.
DictRef dict(const std::vector<std::pair<QString, Value>>& entries, bool isMutable = true) {
  auto d = Dictionary::create(isMutable);
  for (const auto& [k, v] : entries) d->setValue(k, v);
  return d;
}

// Archives and then unarchives v. A failure in either step records a non-fatal test failure that
// shows the error text, and returns a default Value, so the caller's equality check fails instead
// of reading a missing result.
Value roundTrip(const Value& v) {
  auto archive = KeyedArchiver::archivedDataWithRootObject(v);
  EXPECT_TRUE(archive) << archive.error().toStdString();
  // Stops before the unarchiver when archiving failed, so archive.value() is never read from a
  // failed result.
  if (!archive) return {};
  auto back = KeyedUnarchiver::unarchiveObjectWithData(archive.value());
  EXPECT_TRUE(back) << back.error().toStdString();
  return back ? back.value() : Value();
}

// The $objects of an archive our archiver wrote.
std::vector<PropertyListRef> objectsOf(const QByteArray& archive) {
  // Parses an archive and returns the items under $objects. The result of valueForKey is
  // dereferenced without a check, so the archive must have an $objects array.
  auto plist = BinaryPropertyListReader::read(archive);
  EXPECT_TRUE(plist) << plist.error().toStdString();
  if (!plist) return {};
  return plist.value()->valueForKey(u"$objects")->items();
}

// Follows the $class UID of object into objects and returns the class record's $classname, or an
// empty QString when object has no $class. The UID indexes objects directly, so it must lie in
// range.
QString classNameOf(const std::vector<PropertyListRef>& objects, const P& object) {
  const auto* cls = object.valueForKey(u"$class");
  if (!cls) return {};
  return objects[cls->uidValue()]->valueForKey(u"$classname")->stringValue();
}

// One dictionary holding every value kind at its edges checks equality after the round trip, then
// type, mutability and identity entry by entry.
TEST(KeyedArchiver, RoundTripsNestedValuesOfEveryKind) {
  // Placed twice in the list below, so the test can check that two references to one dictionary
  // come back as one object.
  auto shared = dict({{QStringLiteral("shared"), Value(QStringLiteral("yes"))}});
  // The edge values are the largest qint64, the largest quint64 (too big for a signed integer),
  // the inexact 0.1, 5.0 next to integer 5, a negative date with a half second, data holding a
  // zero byte, a rectangle with a tiny negative height, null, an empty text, and an empty
  // immutable array and dictionary.
  auto record = dict({
      {QStringLiteral("title"), Value(QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x94\x91"))},
      {QStringLiteral("notes"), Value::mutableString(QStringLiteral("editable"))},
      {QStringLiteral("count"), Value::integer(-42)},
      {QStringLiteral("big"), Value::integer(std::numeric_limits<qint64>::max())},
      {QStringLiteral("huge"), Value::unsignedInteger(std::numeric_limits<quint64>::max())},
      {QStringLiteral("ratio"), Value::real(0.1)},
      {QStringLiteral("whole double"), Value::real(5.0)},
      {QStringLiteral("five"), Value::integer(5)},
      {QStringLiteral("flag"), Value::boolean(true)},
      {QStringLiteral("off"), Value::boolean(false)},
      {QStringLiteral("created"), Value(Date{-13197600000.5})},
      {QStringLiteral("blob"), Value::data(QByteArray("\x00\xff", 2))},
      {QStringLiteral("buffer"), Value::data(QByteArray("mutable"), true)},
      {QStringLiteral("frame"), Value(Rect{400, 300, 200.25, -1e-7})},
      {QStringLiteral("nothing"), Value::null()},
      {QStringLiteral("empty"), Value(QString())},
      {QStringLiteral("list"),
       Value(Array::create({Value(shared), Value(shared), Value(Array::create({}, false))}))},
      {QStringLiteral("fixed"), Value(dict({}, false))},
  });
  const Value original(record);
  const Value back = roundTrip(original);
  EXPECT_TRUE(back == original) << back.debugDescription().toStdString();

  // Types and mutability survive, which plain equality does not show.
  const Dictionary& d = *back.dictionaryPointer();
  EXPECT_TRUE(d.isMutable());
  EXPECT_TRUE(d.value(u"notes").isMutable());
  EXPECT_FALSE(d.value(u"title").isMutable());
  // The whole double 5.0 and the integer 5 must keep their own types, and the largest quint64 must
  // stay Unsigned.
  EXPECT_EQ(d.value(u"whole double").type(), Value::Type::Double);
  EXPECT_EQ(d.value(u"five").type(), Value::Type::Integer);
  EXPECT_EQ(d.value(u"flag").type(), Value::Type::Boolean);
  EXPECT_EQ(d.value(u"huge").type(), Value::Type::Unsigned);
  EXPECT_TRUE(d.value(u"buffer").isMutable());
  EXPECT_FALSE(d.value(u"blob").isMutable());
  EXPECT_FALSE(d.value(u"fixed").toDictionary()->isMutable());
  const ArrayRef list = d.value(u"list").toArray();
  EXPECT_TRUE(list->isMutable());
  EXPECT_FALSE(list->at(2).toArray()->isMutable());
  // The very same dictionary twice stays one object.
  EXPECT_TRUE(list->at(0).isSameObject(list->at(1)));
}

// Writes 60 records whose texts collide with the archive's own vocabulary and checks the bytes
// against the general writer's output for the same parsed objects.
TEST(KeyedArchiver, WritesWhatTheGeneralWriterMakesOfTheSameObjects) {
  // Values that collide with the archive's own keys, class names and numbers, so the sharing
  // of equal objects across the whole file shows; over 256 objects, so references take two
  // bytes.
  auto shared = dict({{QStringLiteral("NS.keys"), Value(QStringLiteral("$class"))}}, false);
  // Each of the 60 records repeats its texts every 7 records, its times every 3 and 5, and its
  // data lengths every 4. Every fifth record (i % 5 == 0) is immutable, so equal objects recur
  // throughout the file.
  auto records = Array::create();
  for (int i = 0; i < 60; ++i) {
    records->append(Value(dict(
        {
            {QStringLiteral("NS.objects"), Value(QStringLiteral("NSObject"))},
            {QStringLiteral("archiver"), Value(QStringLiteral("NSKeyedArchiver"))},
            {QStringLiteral("text"), Value::mutableString(QStringLiteral("NSMutableString"))},
            {QStringLiteral("same text"), Value(QStringLiteral("item %1").arg(i % 7))},
            {QStringLiteral("edited"), Value::mutableString(QStringLiteral("item %1").arg(i % 7))},
            {QStringLiteral("version"), Value::integer(100000)},
            {QStringLiteral("special"), Value::integer(3)},
            {QStringLiteral("huge"), Value::unsignedInteger(std::numeric_limits<quint64>::max())},
            {QStringLiteral("time"), Value::real(700000000.0 + i % 3)},
            {QStringLiteral("when"), Value(Date{700000000.0 + i % 5})},
            {QStringLiteral("flag"), Value::boolean(i % 2 == 0)},
            {QStringLiteral("bytes"), Value::data(QByteArray(i % 4, 'b'), i % 3 == 0)},
            {QStringLiteral("frame"), Value(Rect{double(i % 2), 0, 1, 1})},
            {QStringLiteral("nothing"), Value::null()},
            {QStringLiteral("shared"), Value(shared)},
            {QStringLiteral("list"),
             Value(Array::create({Value(shared), Value(QString())}, false))},
        },
        i % 5 != 0)));
  }
  // Archives the whole list as the root; the later checks read this one result.
  auto archive = KeyedArchiver::archivedDataWithRootObject(Value(records));
  ASSERT_TRUE(archive) << archive.error().toStdString();
  auto plist = BinaryPropertyListReader::read(archive.value());
  ASSERT_TRUE(plist) << plist.error().toStdString();
  // In the binary property list format the trailer is the last 32 bytes, and its eighth byte, 25
  // from the end, holds the width of object references.
  EXPECT_EQ(static_cast<unsigned char>(archive.value()[archive.value().size() - 25]), 2)
      << "two-byte references";
  // Rewriting the parsed plist with the general writer must give the archive byte for byte. This
  // ties the archiver's sharing of equal objects, its object order and its widths to the general
  // writer's.
  EXPECT_TRUE(BinaryPropertyListWriter::write(*plist.value()) == archive.value());
  EXPECT_TRUE(roundTrip(Value(records)) == Value(records));
}

// The archiver sizes its file before writing it: reference and offset widths come from the
// count of objects and from the offset of the last one, which can sit just below a width's
// limit while the offset table starts past it. Each sweep crosses such a limit one object or
// one byte at a time, and every file must be what the general writer makes of it.
TEST(KeyedArchiver, LaysOutFilesAtTheEdgesOfEachWidth) {
  // Reads one byte of the 32-byte trailer, counting at from the trailer's start.
  const auto trailerByte = [](const QByteArray& plist, int at) {
    return static_cast<int>(static_cast<unsigned char>(plist[plist.size() - 32 + at]));
  };
  // Each sweep names a size range, a maker for values of size n, the trailer byte to watch, and
  // the exact set of widths that byte must show across the range.
  const struct {
    const char* name;
    int from, to;
    Value (*make)(int);
    int trailerAt;  // 6: the offset width, 7: the reference width
    std::set<int> widths;
  } sweeps[] = {
      {"objects past 256",
       110,
       130,
       [](int n) {
         // Adds one text per n, so the object count of the written plist grows with n and must
         // pass 256 somewhere between 110 and 130.
         auto list = Array::create();
         for (int i = 0; i < n; ++i) list->append(Value(QString::number(i)));
         return Value(list);
       },
       7,
       {1, 2}},
      {"offsets past 256",
       50,
       90,
       [](int n) { return Value(Array::create({Value(QString(n, u'x'))})); },
       6,
       {1, 2}},
      {"offsets past 65536",
       65320,
       65380,
       [](int n) { return Value(Array::create({Value(QString(n, u'x'))})); },
       6,
       {2, 4}},
  };
  // Every n in each sweep must archive, parse, and match the general writer's bytes before its
  // width is recorded.
  for (const auto& sweep : sweeps) {
    std::set<int> seen;
    for (int n = sweep.from; n <= sweep.to; ++n) {
      const Value value = sweep.make(n);
      auto archive = KeyedArchiver::archivedDataWithRootObject(value);
      ASSERT_TRUE(archive) << sweep.name << " " << n << ": " << archive.error().toStdString();
      auto plist = BinaryPropertyListReader::read(archive.value());
      ASSERT_TRUE(plist) << sweep.name << " " << n << ": " << plist.error().toStdString();
      ASSERT_TRUE(BinaryPropertyListWriter::write(*plist.value()) == archive.value())
          << sweep.name << " " << n;
      // Records the width this n produced; the set is compared once the sweep ends.
      seen.insert(trailerByte(archive.value(), sweep.trailerAt));
    }
    // Both widths must appear. A range that stayed on one side of the limit would leave one of
    // them out, so the sweep would fail.
    EXPECT_EQ(seen, sweep.widths) << sweep.name << ": the sweep missed the edge";
  }
}

// Whether a text is ASCII is learnt while it is hashed, a word of four characters at a time:
// one character from 0x7F to 0x100 in every place of texts from 1 to 17 long, around the
// words and the tail, and in the eight-character steps the bytes are written in.
TEST(KeyedArchiver, TellsASCIITextsFromOthersWhereverTheCharacterIs) {
  // Five characters (0x7F is the last ASCII one, 0x80 the first past it, 0xE9 and 0xFF are
  // Latin-1, 0x100 lies beyond Latin-1), each put at every position of texts 1 to 17 long. That
  // makes 5 × 153 = 765 texts.
  auto list = Array::create();
  for (const char16_t odd : {u'\x7f', u'\x80', u'\xe9', u'\xff', u'\u0100'})
    for (int length = 1; length <= 17; ++length)
      for (int at = 0; at < length; ++at) {
        QString text(length, u'a');
        text[at] = QChar(odd);
        list->append(Value(text));
      }
  const Value value(list);
  // All 765 texts must come back unchanged, wherever the odd character sits.
  EXPECT_TRUE(roundTrip(value) == value);
}

// Many records sharing their keys (by the very same strings, by equal copies and by raw
// data), repeated and unique strings, mutable strings equal to immutable ones and to the
// archive's own names, data equal in separate buffers or differing only in the middle,
// repeated numbers and dates, shared containers: over 65536 entries, so references take
// four bytes.
Value largeVariedValue() {
  // Static, so the raw-data keys made from it below stay valid for as long as the dictionaries
  // hold them; QString::fromRawData does not copy the characters.
  static const char16_t kRawKey[] = u"raw key";
  const QString keys[] = {QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("url"),
                          QStringLiteral("count"), QStringLiteral("when")};
  // Its key and value are the archive's own names, and the dictionary is shared by every record
  // whose i % 8 is 5.
  auto shared = dict({{QStringLiteral("$class"), Value(QStringLiteral("NSObject"))}}, false);
  auto sharedList = Array::create({Value(shared), Value::integer(-1)}, false);
  // Seventy thousand bytes. middle differs from big only at byte 35000, so the two compare unequal
  // only deep inside.
  QByteArray big(70000, 'x');
  QByteArray middle = big;
  middle[35000] = 'y';
  auto records = Array::create();
  // 12000 records of about ten entries each, which gives well over 65536 objects and therefore
  // four-byte references.
  for (int i = 0; i < 12000; ++i) {
    // Every eleventh record (i % 11 == 0) is immutable.
    auto r = Dictionary::create(i % 11 != 0);
    r->setValue(keys[0], QStringLiteral("Record number %1").arg(i));
    r->setValue(keys[1], QStringLiteral("note %1").arg(i % 97));
    r->setValue(keys[2],
                QString::fromUtf8("https://caf\xc3\xa9%1.example/\xf0\x9f\x94\x91").arg(i % 13));
    r->setValue(keys[3], Value::integer(i % 300 - 20));
    r->setValue(keys[4], Value(Date{700000000.0 + i % 50}));
    // Sets "url" again with an equal but separate key string, so the value set through keys[2] is
    // replaced.
    r->setValue(QStringLiteral("url"), QStringLiteral("replaced %1").arg(i % 3));
    // Two keys over the one static buffer: 7 characters give "raw key" and 3 give "raw", so they
    // share storage but differ in length.
    r->setValue(QString::fromRawData(reinterpret_cast<const QChar*>(kRawKey), 7),
                Value::mutableString(QStringLiteral("note %1").arg(i % 89)));
    r->setValue(QString::fromRawData(reinterpret_cast<const QChar*>(kRawKey), 3),
                Value(QStringLiteral("raw")));
    // i % 8 picks which extra kind of value each record carries, so each kind recurs every eight
    // records.
    switch (i % 8) {
      case 0:
        r->setValue(QStringLiteral("archiver"),
                    Value::mutableString(QStringLiteral("NSKeyedArchiver")));
        r->setValue(QStringLiteral("key"), Value(QStringLiteral("NS.keys")));
        break;
      case 1:
        r->setValue(QStringLiteral("data"), Value::data(QByteArray(i % 5, char(i % 3))));
        r->setValue(QStringLiteral("mutable data"),
                    Value::data(QByteArray(i % 5, char(i % 3)), true));
        break;
      case 2:
        // When i % 3 is non-zero this is a separate copy of big in its own buffer, equal in
        // content; otherwise it is middle.
        r->setValue(QStringLiteral("big"),
                    Value::data(i % 3 ? QByteArray(big.constData(), big.size()) : middle));
        break;
      case 3:
        r->setValue(QStringLiteral("real"), Value::real(700000000.0 + i % 7));
        // Alternates between the largest quint64 and one less.
        r->setValue(QStringLiteral("huge"), Value::unsignedInteger(~quint64(0) - i % 2));
        // Powers of two from 2^0 to 2^39, so integers cross every byte width up to five bytes.
        r->setValue(QStringLiteral("wide"), Value::integer(qint64(1) << (i % 40)));
        break;
      case 4:
        r->setValue(QStringLiteral("frame"), Value(Rect{double(i % 4), 0.5, 1, 1}));
        // A plain text equal in form to the text a rectangle is written as, as the date and
        // rectangle test shows.
        r->setValue(QStringLiteral("frame text"), Value(QStringLiteral("{{1, 0.5}, {1, 1}}")));
        break;
      case 5:
        r->setValue(QStringLiteral("shared"), Value(shared));
        r->setValue(QStringLiteral("list"), Value(sharedList));
        r->setValue(QStringLiteral("flag"), Value::boolean(i % 3 == 0));
        break;
      case 6:
        r->setValue(QStringLiteral("nothing"), Value::null());
        r->setValue(QStringLiteral("empty"), Value(QString()));
        r->setValue(QStringLiteral("empty mutable"), Value::mutableString(QString()));
        break;
      default:
        // Reuses the note texts and a dictionary keyed by keys[0], so nested values meet objects
        // from the top level.
        r->setValue(QStringLiteral("nested"),
                    Value(Array::create({Value(QStringLiteral("note %1").arg(i % 97)),
                                         Value(dict({{keys[0], Value::real(0.1)}}))})));
        break;
    }
    records->append(Value(r));
  }
  return Value(records);
}

// Pins the exact output for the large value, so any change in the bytes the archiver writes shows
// here.
TEST(KeyedArchiver, ArchivesALargeVariedValueAsItAlwaysHas) {
  const Value value = largeVariedValue();
  auto archive = KeyedArchiver::archivedDataWithRootObject(value);
  ASSERT_TRUE(archive) << archive.error().toStdString();
  const QByteArray& bytes = archive.value();
  // 25 bytes from the end is the trailer's reference-width byte; with this many objects it must be
  // 4.
  EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 25]), 4) << "four-byte references";
  // The exact size and the SHA-256 of the bytes together fix the whole file.
  EXPECT_EQ(bytes.size(), qsizetype{2884055});
  EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
            "435d9eda5d502d92f24b417da8f0af12bb9b53e6c52e95eaaa1be92e92093023");

  auto plist = BinaryPropertyListReader::read(bytes);
  ASSERT_TRUE(plist) << plist.error().toStdString();
  // The general writer must reproduce these same bytes, and the value must survive a round trip.
  EXPECT_TRUE(BinaryPropertyListWriter::write(*plist.value()) == bytes);
  EXPECT_TRUE(roundTrip(value) == value);
}

// Pieces are the archive's bytes in order, with the data values that are large enough each
// written from its own buffer; equal data stays one object, so one piece.
TEST(KeyedArchiver, ArchivesInPiecesTheSameBytesWithLargeDataUncopied) {
  // The size from which a data value is written from its own buffer. small is 999 bytes and stays
  // inline; other is exactly 1000 bytes and is written apart, so the limit includes 1000 itself.
  constexpr qsizetype kApart = 1000;
  const QByteArray big(5000, 'b'), other(kApart, 'o'), small(kApart - 1, 's');
  // Equal in content to big but in another buffer: it must be archived as the same object as big,
  // so it yields no piece of its own.
  const QByteArray bigTwin = QByteArray(big.constData(), big.size());  // equal, own buffer
  struct Case {
    const char* name;
    Value root;
    // The buffers expected as pieces of their own, in the order the archive reaches them.
    std::vector<const QByteArray*> apart;  // the buffers written as they are, in order
  };
  const Case cases[] = {
      {"no data", Value(dict({{QStringLiteral("a"), Value(QStringLiteral("text"))}})), {}},
      {"data below the size", Value(dict({{QStringLiteral("a"), Value::data(small)}})), {}},
      {"a large root", Value::data(big), {&big}},
      {"large and small among others",
       Value(dict({{QStringLiteral("s"), Value::data(small)},
                   {QStringLiteral("b"), Value::data(big, true)},
                   {QStringLiteral("n"), Value::integer(3)},
                   {QStringLiteral("o"), Value::data(other)}})),
       {&big, &other}},
      {"equal large data twice",
       Value(dict(
           {{QStringLiteral("b"), Value::data(big)}, {QStringLiteral("t"), Value::data(bigTwin)}})),
       {&big}},
  };
  // For each case the joined pieces must equal the whole archive, and the data pieces must point
  // at the caller's own buffers.
  for (const Case& c : cases) {
    auto pieces = KeyedArchiver::archivedPiecesWithRootObject(c.root, kApart);
    ASSERT_TRUE(pieces) << c.name;
    // Joining the pieces must give exactly what the one-buffer archiver writes.
    EXPECT_EQ(pieces.value().join(), KeyedArchiver::archivedDataWithRootObject(c.root).value())
        << c.name;
    // Each buffer written apart sits between two runs of archive bytes. With two buffers that
    // makes 5 pieces, and the buffers are pieces 1 and 3.
    ASSERT_EQ(pieces.value().size(), static_cast<qsizetype>(2 * c.apart.size() + 1)) << c.name;
    for (std::size_t i = 0; i < c.apart.size(); ++i)
      EXPECT_EQ(pieces.value()[static_cast<qsizetype>(2 * i + 1)].constData(),
                c.apart[i]->constData())
          << c.name << ": piece " << i << " is a copy";
  }
  // An absent root fails here as it does for archivedDataWithRootObject.
  EXPECT_FALSE(KeyedArchiver::archivedPiecesWithRootObject(Value(), kApart));
}

// A form archives the root list's dictionaries as the copies it stands for would be archived,
// even when it gives texts and containers made on the spot; nested dictionaries keep theirs.
TEST(KeyedArchiver, AnElementFormArchivesAsTheCopiesItStandsFor) {
  // For each root-list dictionary, gives a fresh "tag N" text and a shape that keeps the first key
  // and adds "tag". A shape's sources say where each kept value comes from: index 0 of the
  // element, or the given value. A dictionary of fewer than two entries returns nullptr and is
  // archived as it stands.
  class DropSecondAddTag : public KeyedArchiver::ElementForm {
   public:
    const Shape* shapeOf(const Dictionary& element, Value& given) override {
      // made_ counts every call, including calls that return nullptr. The three two-entry elements
      // therefore get tags 1, 2 and 3, matching the copies, when the form is asked once per
      // element in list order.
      given = Value(QStringLiteral("tag %1").arg(++made_));
      if (element.count() < 2) return nullptr;
      shape_.keys = std::make_shared<const DictionaryKeys>(
          std::vector<QString>{element.keyAt(0), QStringLiteral("tag")});
      shape_.sources = {0, kGiven};
      return &shape_;
    }

   private:
    // One Shape is reused, so each returned pointer describes only the current element until the
    // next call overwrites it.
    Shape shape_;
    int made_ = 0;
  };
  auto nested = Dictionary::create();
  nested->setValue(QStringLiteral("x"), QStringLiteral("inner"));
  nested->setValue(QStringLiteral("y"), QStringLiteral("kept"));
  auto held = Array::create();
  auto copies = Array::create();
  for (int i = 0; i < 3; ++i) {
    auto element = Dictionary::create();
    // Element 1 holds the nested dictionary, which must be archived with its own keys x and y, not
    // reshaped.
    element->setValue(QStringLiteral("a"), i == 1 ? Value(nested) : Value::integer(i));
    element->setValue(QStringLiteral("b"), QStringLiteral("dropped"));
    held->append(Value(element));
    auto copy = Dictionary::create();
    copy->setValue(QStringLiteral("a"), element->value(QStringLiteral("a")));
    // Each copy keeps "a", drops "b" and adds the tag the form will give that element.
    copy->setValue(QStringLiteral("tag"), QStringLiteral("tag %1").arg(i + 1));
    copies->append(Value(copy));
  }
  // A one-entry dictionary for which the form returns nullptr; the copies list holds it unchanged.
  auto lone = Dictionary::create();
  lone->setValue(QStringLiteral("only"), Value::integer(7));
  held->append(Value(lone));
  copies->append(Value(lone));

  DropSecondAddTag form;
  // The form's archive must equal, byte for byte, the archive of the copies written without a
  // form.
  EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(Value(held), &form).value(),
            KeyedArchiver::archivedDataWithRootObject(Value(copies)).value());
}

// Each kind at the root, including the zero cases: an empty text key aside, integer 0, date 0,
// empty data, an all-zero rectangle and an empty array.
TEST(KeyedArchiver, RoundTripsScalarRoots) {
  const Value roots[] = {Value(QStringLiteral("x")),
                         Value::integer(0),
                         Value::real(-0.5),
                         Value(Date{0}),
                         Value::data({}),
                         Value(Rect{}),
                         Value::null(),
                         Value(Array::create())};
  for (const Value& v : roots) {
    const Value back = roundTrip(v);
    EXPECT_TRUE(back == v) << v.debugDescription().toStdString();
  }
}

// A two-entry immutable dictionary, checked against the exact $objects the archiver must lay out.
TEST(KeyedArchiver, ArchivesTheWorkedExampleWithItsLayout) {
  auto archive = KeyedArchiver::archivedDataWithRootObject(Value(dict(
      {{QStringLiteral("a"), Value(QStringLiteral("x"))}, {QStringLiteral("n"), Value::integer(5)}},
      false)));
  ASSERT_TRUE(archive);
  auto plist = BinaryPropertyListReader::read(archive.value());
  ASSERT_TRUE(plist);
  const P& root = *plist.value();
  EXPECT_EQ(root.valueForKey(u"$archiver")->stringValue(), QStringLiteral("NSKeyedArchiver"));
  EXPECT_EQ(root.valueForKey(u"$version")->integerValue(), 100000);
  // The root is UID 1 because object 0 is always the "$null" string.
  EXPECT_EQ(root.valueForKey(u"$top")->valueForKey(u"root")->uidValue(), 1u);

  // Turns a list of numbers into a plist array of UIDs.
  auto uids = [](const std::vector<quint32>& v) {
    std::vector<PropertyListRef> out;
    out.reserve(v.size());
    for (quint32 u : v) out.push_back(P::uid(u));
    return P::array(std::move(out));
  };
  // Objects are numbered as they are reached: the dictionary is 1, its keys "a" and "n" are 2 and
  // 3, its values "x" and 5 are 4 and 5, and its class record is 6.
  const std::vector<PropertyListRef> expected = {
      P::string(QStringLiteral("$null")),
      P::dictionary(
          {QStringLiteral("NS.keys"), QStringLiteral("NS.objects"), QStringLiteral("$class")},
          {uids({2, 3}), uids({4, 5}), P::uid(6)}),
      P::string(QStringLiteral("a")),
      P::string(QStringLiteral("n")),
      P::string(QStringLiteral("x")),
      P::integer(5),
      P::dictionary({QStringLiteral("$classes"), QStringLiteral("$classname")},
                    {P::array({P::string(QStringLiteral("NSDictionary")),
                               P::string(QStringLiteral("NSObject"))}),
                     P::string(QStringLiteral("NSDictionary"))}),
  };
  const auto& objects = root.valueForKey(u"$objects")->items();
  ASSERT_EQ(objects.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(*objects[i] == *expected[i]) << "object " << i;
}

// Each value's class name, and the chain of class names in its record from the class itself up to
// NSObject.
TEST(KeyedArchiver, WritesTheClassNamesOfTheMacEditions) {
  struct Case {
    Value value;
    const char* className;
    std::vector<const char*> chain;
  };
  const Case cases[] = {
      {Value(Dictionary::create(true)),
       "NSMutableDictionary",
       {"NSMutableDictionary", "NSDictionary", "NSObject"}},
      {Value(Dictionary::create(false)), "NSDictionary", {"NSDictionary", "NSObject"}},
      {Value(Array::create(true)), "NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}},
      {Value(Array::create(false)), "NSArray", {"NSArray", "NSObject"}},
      {Value::mutableString(QStringLiteral("s")),
       "NSMutableString",
       {"NSMutableString", "NSString", "NSObject"}},
      {Value::data("d", true), "NSMutableData", {"NSMutableData", "NSData", "NSObject"}},
      {Value(Date{1.5}), "NSDate", {"NSDate", "NSObject"}},
      {Value(Rect{1, 2, 3, 4}), "NSValue", {"NSValue", "NSObject"}},
      {Value::null(), "NSNull", {"NSNull", "NSObject"}},
  };
  for (const auto& c : cases) {
    auto archive = KeyedArchiver::archivedDataWithRootObject(c.value);
    ASSERT_TRUE(archive);
    const auto objects = objectsOf(archive.value());
    // At least "$null", the root object and one class record.
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(classNameOf(objects, *objects[1]), QLatin1String(c.className));
    // The class record the root's $class UID names.
    const auto& record = *objects[objects[1]->valueForKey(u"$class")->uidValue()];
    std::vector<PropertyListRef> chain;
    for (const char* name : c.chain) chain.push_back(P::string(QLatin1String(name)));
    EXPECT_TRUE(*record.valueForKey(u"$classes") == *P::array(chain)) << c.className;
  }
}

// A date must be written with NS.time as a real, and a rectangle as NSValue with NS.special 3 and
// its text under NS.rectval.
TEST(KeyedArchiver, WritesDatesAndRectanglesInTheirObjectForms) {
  auto archive = KeyedArchiver::archivedDataWithRootObject(Value(Array::create(
      {Value(Date{-1.5}), Value(Rect{400, 300, 200, 300}), Value(Rect{0.5, -2, 1e21, 0.1})})));
  ASSERT_TRUE(archive);
  const auto objects = objectsOf(archive.value());
  // The array is object 1, and its elements are the UIDs under NS.objects.
  const auto& items = objects[1]->valueForKey(u"NS.objects")->items();
  const P& date = *objects[items[0]->uidValue()];
  EXPECT_EQ(date.valueForKey(u"NS.time")->kind(), P::Kind::Real);
  EXPECT_EQ(date.valueForKey(u"NS.time")->realValue(), -1.5);
  // Whole numbers are written without a fraction, and 1e21 as "1e+21".
  const QString texts[] = {QStringLiteral("{{400, 300}, {200, 300}}"),
                           QStringLiteral("{{0.5, -2}, {1e+21, 0.1}}")};
  for (int i = 0; i < 2; ++i) {
    const P& rect = *objects[items[static_cast<std::size_t>(i + 1)]->uidValue()];
    EXPECT_EQ(rect.valueForKey(u"NS.special")->integerValue(), 3);
    EXPECT_EQ(objects[rect.valueForKey(u"NS.rectval")->uidValue()]->stringValue(), texts[i]);
  }
}

// Each case must fail with an error that contains the expected words.
TEST(KeyedArchiver, RefusesWhatCannotBeArchived) {
  // The dictionary holds an array that holds the dictionary, so archiving it would never end
  // without a check for cycles.
  auto loop = Dictionary::create();
  loop->setValue(QStringLiteral("self"), Value(Array::create({Value(loop)})));
  Value deep(Array::create());
  // 600 wrappings around an empty array give 601 levels of nesting.
  for (int i = 0; i < 600; ++i) deep = Value(Array::create({deep}));
  struct Case {
    const char* name;
    Value value;
    const char* expect;
  };
  const Case cases[] = {
      {"absent root", Value(), "absent"},
      {"absent element", Value(Array::create({Value()})), "absent"},
      {"container holding itself", Value(loop), "contains itself"},
      {"non-finite rectangle", Value(Rect{0, 0, std::nan(""), 1}), "non-finite"},
      {"nesting too deep", deep, "deeper"},
  };
  for (const auto& c : cases) {
    auto r = KeyedArchiver::archivedDataWithRootObject(c.value);
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().contains(QLatin1String(c.expect))) << r.error().toStdString();
  }
  loop->removeAll();  // break the cycle the test made
}

// A keyed archive put together by hand from its $objects, for readers' edge cases.
QByteArray archiveOf(std::vector<PropertyListRef> objects, quint32 root = 1,
                     PropertyListRef version = P::integer(100000),
                     QString archiver = QStringLiteral("NSKeyedArchiver")) {
  // Writes the four top keys of a keyed archive, with root as the only entry of $top. version and
  // archiver default to the expected values so that cases can break just one of them.
  return BinaryPropertyListWriter::write(*P::dictionary(
      {QStringLiteral("$archiver"), QStringLiteral("$version"), QStringLiteral("$top"),
       QStringLiteral("$objects")},
      {P::string(std::move(archiver)), std::move(version),
       P::dictionary({QStringLiteral("root")}, {P::uid(root)}), P::array(std::move(objects))}));
}

// A class record whose $classes chain holds only the class itself, with no NSObject after it.
PropertyListRef classRecord(const char* name) {
  return P::dictionary(
      {QStringLiteral("$classname"), QStringLiteral("$classes")},
      {P::string(QLatin1String(name)), P::array({P::string(QLatin1String(name))})});
}

// An instance dictionary with $class appended after the given keys, naming the class record at UID
// cls.
PropertyListRef instance(quint32 cls, std::vector<QString> keys,
                         std::vector<PropertyListRef> values) {
  keys.push_back(QStringLiteral("$class"));
  values.push_back(P::uid(cls));
  return P::dictionary(std::move(keys), std::move(values));
}

// Each case builds $objects by hand in a form another writer might use, and the decode must equal
// the expected value, mutability included.
TEST(KeyedUnarchiver, ReadsTheFormsOtherWritersUse) {
  struct Case {
    const char* name;
    std::vector<PropertyListRef> objects;
    Value expected;
  };
  // Object 0 of every hand-made archive, the "$null" marker.
  const PropertyListRef null = P::string(QStringLiteral("$null"));
  // The exponent case reads -1.5e2 as -150, +2 as 2, .5 as 0.5 and 3E1 as 30.
  const Case cases[] = {
      {"inline date", {null, P::date(12.5)}, Value(Date{12.5})},
      {"NS.time as an integer",
       {null, instance(2, {QStringLiteral("NS.time")}, {P::integer(-7)}), classRecord("NSDate")},
       Value(Date{-7})},
      {"NS.special as a real, rectangle with exponents",
       {null,
        instance(2, {QStringLiteral("NS.special"), QStringLiteral("NS.rectval")},
                 {P::real(3.0), P::uid(3)}),
        classRecord("NSValue"), P::string(QStringLiteral("{{-1.5e2, +2}, {.5, 3E1}}"))},
       Value(Rect{-150, 2, 0.5, 30})},
      {"mutable string from NS.bytes",
       {null, instance(2, {QStringLiteral("NS.bytes")}, {P::data("caf\xc3\xa9")}),
        classRecord("NSMutableString")},
       Value::mutableString(QString::fromUtf8("caf\xc3\xa9"))},
      {"mutable data from NS.bytes",
       {null, instance(2, {QStringLiteral("NS.bytes")}, {P::data("ab")}),
        classRecord("NSMutableData")},
       Value::data("ab", true)},
      {"shared and separate entries alike",
       {null,
        instance(4, {QStringLiteral("NS.objects")}, {P::array({P::uid(2), P::uid(2), P::uid(3)})}),
        P::string(QStringLiteral("s")), P::string(QStringLiteral("s")), classRecord("NSArray")},
       Value(Array::create(
           {Value(QStringLiteral("s")), Value(QStringLiteral("s")), Value(QStringLiteral("s"))}))},
  };
  for (const auto& c : cases) {
    auto r = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(c.objects));
    ASSERT_TRUE(r) << c.name << ": " << r.error().toStdString();
    EXPECT_TRUE(r.value() == c.expected)
        << c.name << ": " << r.value().debugDescription().toStdString();
    // Mutability is checked apart from equality, as the mutable string and data cases require.
    EXPECT_EQ(r.value().isMutable(), c.expected.isMutable()) << c.name;
  }
}

// A $version of 100000.0 stored as a real is accepted, and a root UID of 0, the "$null" object,
// decodes to an absent value.
TEST(KeyedUnarchiver, AcceptsAVersionStoredAsARealAndANilRoot) {
  const PropertyListRef null = P::string(QStringLiteral("$null"));
  auto real = KeyedUnarchiver::unarchiveObjectWithData(
      archiveOf({null, P::integer(1)}, 1, P::real(100000.0)));
  ASSERT_TRUE(real) << real.error().toStdString();
  EXPECT_EQ(real.value().toInteger(), 1);
  auto nil = KeyedUnarchiver::unarchiveObjectWithData(archiveOf({null}, 0));
  ASSERT_TRUE(nil) << nil.error().toStdString();
  EXPECT_TRUE(nil.value().isAbsent());
}

// Each malformed archive must fail with an error containing its expected words.
TEST(KeyedUnarchiver, RejectsMalformedArchives) {
  const PropertyListRef null = P::string(QStringLiteral("$null"));
  // Objects 1 to 599 each hold an array naming the next object. This chain of nested arrays is
  // longer than 512, and the expected error is the depth one.
  std::vector<PropertyListRef> deep = {null};
  for (quint32 i = 1; i < 600; ++i)
    deep.push_back(instance(600, {QStringLiteral("NS.objects")}, {P::array({P::uid(i + 1)})}));
  deep.push_back(classRecord("NSArray"));
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* expect;
  };
  // The out-of-range messages name the object count: 1 object for the root case, 3 for the element
  // case.
  const Case cases[] = {
      {"not a property list", QByteArray("plain text, not an archive"), "binary property list"},
      {"bad $version", archiveOf({null, P::integer(1)}, 1, P::integer(100001)), "$version"},
      {"$version as a string",
       archiveOf({null, P::integer(1)}, 1, P::string(QStringLiteral("100000"))), "$version"},
      {"other $archiver",
       archiveOf({null, P::integer(1)}, 1, P::integer(100000), QStringLiteral("NSArchiver")),
       "$archiver"},
      {"missing $top",
       BinaryPropertyListWriter::write(*P::dictionary(
           {QStringLiteral("$archiver"), QStringLiteral("$version"), QStringLiteral("$objects")},
           {P::string(QStringLiteral("NSKeyedArchiver")), P::integer(100000), P::array({null})})),
       "$top"},
      {"root UID out of range", archiveOf({null}, 5), "beyond 1 objects"},
      {"element UID out of range",
       archiveOf({null, instance(2, {QStringLiteral("NS.objects")}, {P::array({P::uid(9)})}),
                  classRecord("NSArray")}),
       "beyond 3 objects"},
      {"UID cycle",
       archiveOf({null, instance(3, {QStringLiteral("NS.objects")}, {P::array({P::uid(2)})}),
                  instance(3, {QStringLiteral("NS.objects")}, {P::array({P::uid(1)})}),
                  classRecord("NSMutableArray")}),
       "contains itself"},
      {"depth bomb", archiveOf(deep), "deeper than 512"},
      {"nil in an array",
       archiveOf({null, instance(2, {QStringLiteral("NS.objects")}, {P::array({P::uid(0)})}),
                  classRecord("NSArray")}),
       "nil"},
      {"unsupported class", archiveOf({null, instance(2, {}, {}), classRecord("NSURL")}),
       "unsupported class NSURL"},
      {"$class not a UID",
       archiveOf({null, P::dictionary({QStringLiteral("$class")}, {P::integer(2)})}),
       "$class is not a UID"},
      {"class record without a name", archiveOf({null, instance(2, {}, {}), P::dictionary({}, {})}),
       "no $classname"},
      {"keys and objects of different lengths",
       archiveOf({null,
                  instance(3, {QStringLiteral("NS.keys"), QStringLiteral("NS.objects")},
                           {P::array({P::uid(2)}), P::array({})}),
                  P::string(QStringLiteral("k")), classRecord("NSDictionary")}),
       "one length"},
      {"dictionary key not a string",
       archiveOf({null,
                  instance(3, {QStringLiteral("NS.keys"), QStringLiteral("NS.objects")},
                           {P::array({P::uid(2)}), P::array({P::uid(2)})}),
                  P::integer(4), classRecord("NSDictionary")}),
       "not a string"},
      {"NSValue of a range",
       archiveOf({null, instance(2, {QStringLiteral("NS.special")}, {P::integer(4)}),
                  classRecord("NSValue")}),
       "NSValue kind 4"},
      {"rectangle of three numbers",
       archiveOf({null,
                  instance(2, {QStringLiteral("NS.special"), QStringLiteral("NS.rectval")},
                           {P::integer(3), P::uid(3)}),
                  classRecord("NSValue"), P::string(QStringLiteral("{{1, 2}, {3}}"))}),
       "not a rectangle"},
      {"date without a time", archiveOf({null, instance(2, {}, {}), classRecord("NSDate")}),
       "NS.time"},
      {"a bare UID in $objects", archiveOf({null, P::uid(1)}), "unexpected object kind"},
  };
  // A case that decodes, or fails with other words, fails the test.
  for (const auto& c : cases) {
    auto r = KeyedUnarchiver::unarchiveObjectWithData(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().contains(QLatin1String(c.expect)))
        << c.name << ": " << r.error().toStdString();
  }
}

// Changes single bytes of a valid archive at its one element's text, so the failure comes from the
// property-list reader when decoding reaches that element.
TEST(KeyedUnarchiver, RefusesDamageInTheObjectsItReaches) {
  const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(
                                 Value(Array::create({Value(QStringLiteral("abcdefg"))})))
                                 .value();
  // Where the seven text bytes begin; the byte before them is the text's marker.
  const qsizetype text = archive.indexOf("abcdefg");
  ASSERT_GT(text, 0);
  struct Case {
    const char* name;
    qsizetype at;
    char byte;
    const char* expect;
  };
  // In the binary format, an ASCII string marker is 0x5 followed by its length nibble, so 0x5F
  // says a count follows as an integer object, and 'a' is not one. 0x70 is a marker the format
  // does not define.
  const Case cases[] = {
      {"non-ASCII byte in an element", text + 2, '\x80', "non-ASCII"},
      {"element whose count is not an integer", text - 1, '\x5f', "count is not an integer"},
      {"element of a reserved marker", text - 1, '\x70', "marker 0x70"},
  };
  for (const auto& c : cases) {
    QByteArray bytes = archive;
    bytes[c.at] = c.byte;
    auto r = KeyedUnarchiver::unarchiveObjectWithData(bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().contains(QLatin1String("binary property list")) &&
                r.error().contains(QLatin1String(c.expect)))
        << c.name << ": " << r.error().toStdString();
  }
}

// Decoding each object once, then reusing it, keeps the 2^40 paths down to 41 decodes.
TEST(KeyedUnarchiver, AnObjectReferencedTwiceIsDecodedOnceAndStaysOneObject) {
  // Object i is an array holding object i+1 twice: 2^40 paths through 41 objects.
  const PropertyListRef null = P::string(QStringLiteral("$null"));
  std::vector<PropertyListRef> objects = {null};
  // Object i names object i + 1 twice; object 41 is the leaf text and object 42 is the class
  // record.
  for (quint32 i = 1; i <= 40; ++i)
    objects.push_back(
        instance(42, {QStringLiteral("NS.objects")}, {P::array({P::uid(i + 1), P::uid(i + 1)})}));
  objects.push_back(P::string(QStringLiteral("leaf")));
  objects.push_back(classRecord("NSArray"));
  auto r = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(objects));
  ASSERT_TRUE(r) << r.error().toStdString();
  ArrayRef level = r.value().toArray();
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(level && level->count() == 2) << "level " << i;
    ASSERT_TRUE(level->at(0).isSameObject(level->at(1))) << "level " << i;
    // Goes one level down through the first element, since both elements are the same object.
    level = level->at(0).toArray();
  }
}

// The shared dictionary must come back as one object however the holders' keys sit around
// NS.objects.
TEST(KeyedUnarchiver, AnObjectNamedByTwoHoldersIsOneObjectWhateverTheHoldersKeys) {
  // The root array holds objects 2 and 3, arrays that each name the dictionary 4 under
  // NS.objects; other keys stand around that key as the case gives them.
  struct Case {
    const char* name;
    int keysBefore;  // other keys ahead of NS.objects
    bool twice;      // a second NS.objects entry after the first, naming nothing shared
  };
  const Case cases[] = {
      {"NS.objects alone", 0, false},
      {"after other keys", 3, false},
      {"given twice, the first wins", 2, true},
  };
  for (const auto& c : cases) {
    // Layout: 0 "$null", 1 the root, 2 and 3 the holders, 4 the shared dictionary, 5 and 6 the
    // class records.
    constexpr quint32 kShared = 4, kArrayClass = 5, kDictionaryClass = 6;
    const auto holder = [&] {
      std::vector<QString> keys;
      std::vector<PropertyListRef> values;
      for (int i = 0; i < c.keysBefore; ++i) {
        keys.push_back(QStringLiteral("k%1").arg(i));
        // The extra keys name UID 0, "$null", so they add entries without adding objects.
        values.push_back(P::uid(0));
      }
      keys.push_back(QStringLiteral("NS.objects"));
      values.push_back(P::array({P::uid(kShared)}));
      if (c.twice) {
        keys.push_back(QStringLiteral("NS.objects"));
        // An empty array under the repeated key. Since each holder must end up with one element,
        // the first NS.objects is the one read.
        values.push_back(P::array({}));
      }
      return instance(kArrayClass, std::move(keys), std::move(values));
    };
    auto r = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(
        {P::string(QStringLiteral("$null")),
         instance(kArrayClass, {QStringLiteral("NS.objects")}, {P::array({P::uid(2), P::uid(3)})}),
         holder(), holder(),
         instance(kDictionaryClass, {QStringLiteral("NS.keys"), QStringLiteral("NS.objects")},
                  {P::array({}), P::array({})}),
         classRecord("NSArray"), classRecord("NSMutableDictionary")}));
    ASSERT_TRUE(r) << c.name << ": " << r.error().toStdString();
    const ArrayRef root = r.value().toArray();
    ASSERT_TRUE(root && root->count() == 2) << c.name;
    const ArrayRef first = root->at(0).toArray(), second = root->at(1).toArray();
    ASSERT_TRUE(first && second && first->count() == 1 && second->count() == 1) << c.name;
    ASSERT_TRUE(first->at(0).isDictionary()) << c.name;
    // Both holders must hold the very same dictionary object.
    EXPECT_TRUE(first->at(0).isSameObject(second->at(0))) << c.name;
  }
}

// Decoding a megabyte-sized object once per naming would hold a gigabyte, so naming it 1000 times
// must not make 1000 copies.
TEST(KeyedUnarchiver, AValueNamedManyTimesIsDecodedAtMostTwice) {
  // The root array names object 2 a thousand times; object 2 is a megabyte of text, plainly
  // or in its class's form. Decoding it for every naming would hold a gigabyte.
  const QString text(1 << 19, QLatin1Char('t'));
  struct Case {
    const char* name;
    std::vector<PropertyListRef> objects;  // from object 2 on
  };
  const Case cases[] = {
      {"a string", {P::string(text), classRecord("NSArray")}},
      {"an NSString",
       {instance(4, {QStringLiteral("NS.string")}, {P::string(text)}), classRecord("NSArray"),
        classRecord("NSString")}},
      {"data",
       {instance(4, {QStringLiteral("NS.data")}, {P::data(text.toLatin1())}),
        classRecord("NSArray"), classRecord("NSData")}},
  };
  constexpr int kNamings = 1000;
  for (const auto& c : cases) {
    // Object 1 is the root array naming object 2 a thousand times; each case adds object 2 and the
    // class records after it.
    std::vector<PropertyListRef> objects = {
        P::string(QStringLiteral("$null")),
        instance(3, {QStringLiteral("NS.objects")},
                 {P::array(std::vector<PropertyListRef>(kNamings, P::uid(2)))})};
    objects.insert(objects.end(), c.objects.begin(), c.objects.end());
    auto r = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(objects));
    ASSERT_TRUE(r) << c.name << ": " << r.error().toStdString();
    const ArrayRef list = r.value().toArray();
    ASSERT_TRUE(list && list->count() == kNamings) << c.name;
    std::set<const void*> buffers;
    for (const Value& v : list->values()) {
      ASSERT_TRUE(v == list->at(0)) << c.name;
      // Collects the address of each element's character or byte buffer, so the set counts the
      // distinct copies held.
      buffers.insert(v.isString() ? static_cast<const void*>(v.stringPointer()->constData())
                                  : static_cast<const void*>(v.toData().constData()));
    }
    // At most two distinct buffers across all 1000 elements.
    EXPECT_LE(buffers.size(), 2u) << c.name;
    EXPECT_EQ(
        list->at(0).isString() ? list->at(0).toString() : QString::fromLatin1(list->at(0).toData()),
        text)
        << c.name;
  }
}

// kLeaf is 8 and kClass is 10: objects 2 to 7 are the holders, 8 and 9 are the leaves, and 10 is
// the class record.
TEST(KeyedUnarchiver, ListsOfTheSameReferencesInManyObjectsStillShareTheirElements) {
  // Objects 2..7 each hold a list of their own naming objects 8 and 9, as records hold their
  // keys; the second look through such a list is the one that makes 8 and 9 shared.
  constexpr quint32 kHolders = 6, kFirst = 2, kLeaf = kFirst + kHolders, kClass = kLeaf + 2;
  std::vector<PropertyListRef> held;
  // Slot 1 is filled once the holders' UIDs are known.
  std::vector<PropertyListRef> objects = {P::string(QStringLiteral("$null")), nullptr};
  for (quint32 i = 0; i < kHolders; ++i) {
    held.push_back(P::uid(kFirst + i));
    objects.push_back(instance(kClass, {QStringLiteral("NS.objects")},
                               {P::array({P::uid(kLeaf), P::uid(kLeaf + 1)})}));
  }
  objects[1] = instance(kClass, {QStringLiteral("NS.objects")}, {P::array(held)});
  // Objects 8 and 9 are two separate empty arrays, so they compare equal while being distinct
  // objects.
  for (int i = 0; i < 2; ++i)
    objects.push_back(instance(kClass, {QStringLiteral("NS.objects")}, {P::array({})}));
  objects.push_back(classRecord("NSArray"));
  auto r = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(objects));
  ASSERT_TRUE(r) << r.error().toStdString();
  const ArrayRef root = r.value().toArray();
  ASSERT_TRUE(root && root->count() == kHolders);
  const ArrayRef first = root->at(0).toArray();
  ASSERT_TRUE(first && first->count() == 2);
  for (qsizetype i = 1; i < root->count(); ++i) {
    const ArrayRef holder = root->at(i).toArray();
    ASSERT_TRUE(holder && holder->count() == 2) << i;
    EXPECT_TRUE(holder->at(0).isSameObject(first->at(0))) << i;
    EXPECT_TRUE(holder->at(1).isSameObject(first->at(1))) << i;
    // 8 and 9 are different objects, so sharing must follow the UID, not equality.
    EXPECT_FALSE(holder->at(0).isSameObject(holder->at(1))) << i;
  }
}

// The root array names itself, object 1, and the decode must refuse it.
TEST(KeyedUnarchiver, ACycleThroughTheRootIsRefused) {
  const PropertyListRef null = P::string(QStringLiteral("$null"));
  auto r = KeyedUnarchiver::unarchiveObjectWithData(
      archiveOf({null, instance(2, {QStringLiteral("NS.objects")}, {P::array({P::uid(1)})}),
                 classRecord("NSArray")}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().contains(QLatin1String("contains itself"))) << r.error().toStdString();
}

// The number of elements decoded through shared lists is bounded, so many holders of one long list
// are refused rather than decoded.
TEST(KeyedUnarchiver, ListsSharedByManyObjectsCannotMultiplyTheWork) {
  // Object 1 holds objects 3.., each an array whose elements are one shared list of
  // references to object 2.
  const auto archive = [](quint32 holders, int elements) {
    const PropertyListRef shared =
        P::array(std::vector<PropertyListRef>(static_cast<std::size_t>(elements), P::uid(2)));
    // The class record comes after object 2, the text, and after the holders, which start at 3.
    const quint32 cls = holders + 3;
    std::vector<PropertyListRef> held;
    std::vector<PropertyListRef> objects = {P::string(QStringLiteral("$null")), nullptr,
                                            P::string(QStringLiteral("s"))};
    for (quint32 i = 0; i < holders; ++i) {
      held.push_back(P::uid(3 + i));
      objects.push_back(instance(cls, {QStringLiteral("NS.objects")}, {shared}));
    }
    objects[1] = instance(cls, {QStringLiteral("NS.objects")}, {P::array(held)});
    objects.push_back(classRecord("NSArray"));
    return archiveOf(objects);
  };
  // 2 holders of 3000 elements (6000 in all) decode. 300 holders of 3000 (900000 in all) must be
  // refused with the "more elements than" error.
  auto few = KeyedUnarchiver::unarchiveObjectWithData(archive(2, 3000));
  ASSERT_TRUE(few) << few.error().toStdString();
  EXPECT_EQ(few.value().toArray()->at(1).toArray()->count(), 3000);
  auto many = KeyedUnarchiver::unarchiveObjectWithData(archive(300, 3000));
  ASSERT_FALSE(many);
  EXPECT_TRUE(many.error().contains(QLatin1String("more elements than")))
      << many.error().toStdString();
}

// Only the two holders the root names may walk the 300000-element list, which makes 600000 steps.
TEST(KeyedUnarchiver, HoldersOfOneLongListAreWalkedOnlyWhenDecoded) {
  // Objects 3.. hold one shared list of references to object 2; the root holds two of them.
  // Looking through the list once for every object that holds it would take 10^11 steps:
  // only the two holders decoded walk it.
  constexpr quint32 kHolders = 300000;
  constexpr int kElements = 300000;
  // One array object of 300000 UIDs naming object 2, shared by every holder.
  const PropertyListRef shared =
      P::array(std::vector<PropertyListRef>(std::size_t(kElements), P::uid(2)));
  const quint32 cls = kHolders + 3;
  std::vector<PropertyListRef> objects = {
      P::string(QStringLiteral("$null")),
      instance(cls, {QStringLiteral("NS.objects")}, {P::array({P::uid(3), P::uid(4)})}),
      P::string(QStringLiteral("s"))};
  for (quint32 i = 0; i < kHolders; ++i)
    objects.push_back(instance(cls, {QStringLiteral("NS.objects")}, {shared}));
  objects.push_back(classRecord("NSArray"));
  auto r = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(objects));
  ASSERT_TRUE(r) << r.error().toStdString();
  const ArrayRef root = r.value().toArray();
  ASSERT_TRUE(root && root->count() == 2);
  for (qsizetype i = 0; i < 2; ++i) {
    const ArrayRef held = root->at(i).toArray();
    ASSERT_TRUE(held && held->count() == kElements) << i;
    // The last element of each held list must resolve to the text at object 2.
    EXPECT_EQ(held->at(kElements - 1).toString(), QStringLiteral("s"));
  }
}

// Dictionaries that share their key objects, in one order or another, must each keep their own
// keys, in their own order, and their own values.
TEST(KeyedUnarchiver, DictionariesNamingTheSameKeyObjectsKeepTheirOwnKeysAndValues) {
  const auto key = [](const char* k) { return QString::fromLatin1(k); };
  const auto str = [](const char* s) { return Value(QString::fromLatin1(s)); };
  const auto inner = [&](int b, int c) {
    return Value(dict({{key("b"), Value::integer(b)}, {key("c"), Value::integer(c)}}));
  };
  struct Case {
    const char* name;
    Value value;
  };
  const Case cases[] = {
      {"records of one shape",
       Value(Array::create({Value(dict({{key("name"), str("one")}, {key("pw"), str("1")}})),
                            Value(dict({{key("name"), str("two")}, {key("pw"), str("2")}})),
                            Value(dict({{key("name"), str("three")}, {key("pw"), str("3")}}))}))},
      {"one shape around dictionaries of another",
       Value(Array::create({Value(dict({{key("a"), inner(1, 2)}, {key("d"), Value::integer(3)}})),
                            Value(dict({{key("a"), inner(4, 5)}, {key("d"), Value::integer(6)}})),
                            inner(7, 8)}))},
      {"the same keys in another order",
       Value(Array::create({Value(dict({{key("a"), str("1")}, {key("b"), str("2")}})),
                            Value(dict({{key("b"), str("3")}, {key("a"), str("4")}})),
                            Value(dict({{key("a"), str("5")}, {key("b"), str("6")}}))}))},
  };
  for (const auto& c : cases) {
    const Value back = roundTrip(c.value);
    EXPECT_TRUE(back == c.value) << c.name << ": " << back.debugDescription().toStdString();
    const ArrayRef items = back.toArray();
    ASSERT_TRUE(items) << c.name;
    for (qsizetype i = 0; i < items->count(); ++i)
      EXPECT_EQ(items->at(i).toDictionary()->keys(),
                c.value.toArray()->at(i).toDictionary()->keys())
          << c.name << " item " << i;
  }
}

// The object under uid of a real archive, read as if it were the root.
Result<Value> objectOfFixture(const QByteArray& bytes, quint32 uid) {
  auto plist = BinaryPropertyListReader::read(bytes);
  if (!plist) return Failure{plist.error()};
  return KeyedUnarchiver::unarchiveObjectWithData(
      archiveOf(plist.value()->valueForKey(u"$objects")->items(), uid));
}

// Read from a file's bytes, the run that takes most of them stays in their block, which it
// keeps alive, and reads the same; everything smaller is copied, so that it does not hold the
// block, and the plain reader copies every run.
TEST(KeyedUnarchiver, ReadingSharingDataLeavesTheLargestRunInTheBlock) {
  // 200000 bytes following i * 7 with wraparound, so the run is not uniform and indexOf finds it
  // at its own place in the archive.
  QByteArray large(200000, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = char(i * 7);
  const Value root(dict({{QStringLiteral("large"), Value::data(large)},
                         {QStringLiteral("small"), Value::data(QByteArray(5000, 's'))},
                         {QStringLiteral("mutable"), Value::data(QByteArray(16, 'm'), true)}}));
  auto archive = KeyedArchiver::archivedDataWithRootObject(root);
  ASSERT_TRUE(archive);
  // Whether a byte array's data lies inside the archive buffer's address range.
  auto inBlock = [&](const QByteArray& bytes) {
    const char* begin = archive.value().constData();
    return bytes.constData() >= begin && bytes.constData() < begin + archive.value().size();
  };

  // The plain reader must copy the large run out of the input.
  auto copied = KeyedUnarchiver::unarchiveObjectWithData(archive.value());
  ASSERT_TRUE(copied);
  EXPECT_FALSE(inBlock(copied.value().dictionaryPointer()->value(u"large").toData()));

  Value shared;
  {
    QByteArray block = archive.value();  // the only holder but for the parts read from it
    archive = QByteArray();
    // The sharing reader may leave the largest run inside block.
    auto read = KeyedUnarchiver::unarchiveSharingData(block);
    ASSERT_TRUE(read);
    shared = read.value();
    const Dictionary& d = *shared.dictionaryPointer();
    // The large data must point into the block at the very offset where its bytes were written.
    EXPECT_EQ(d.value(u"large").toData().constData(), block.constData() + block.indexOf(large));
    // The 5000-byte run must lie outside the block, since only the largest run is left there.
    EXPECT_FALSE(d.value(u"small").toData().constData() >= block.constData() &&
                 d.value(u"small").toData().constData() < block.constData() + block.size());
    // The mutable data must still hold its 16 bytes.
    EXPECT_EQ(d.value(u"mutable").toData(), QByteArray(16, 'm'));
  }
  // The block went with its holder's copy; the part keeps it.
  EXPECT_EQ(shared.dictionaryPointer()->value(u"large").toData(), large);
  EXPECT_EQ(shared.dictionaryPointer()->value(u"small").toData(), QByteArray(5000, 's'));
}

// Decodes chosen objects inside real archives, each as a root, and compares them with the values
// they hold.
TEST(KeyedArchiveFixtures, ReadsOurKindsInsideRealArchives) {
  const QString folder = fixturePath(QStringLiteral("keyed-archive"));
  if (!QDir(folder).exists()) GTEST_SKIP() << "fixture folder missing: " << folder.toStdString();
  // Builds an immutable two-key dictionary; sizeFirst picks the key order, so both orders are
  // covered.
  auto attributes = [](const char* font, qint64 size, bool sizeFirst) {
    return sizeFirst ? Value(dict({{QStringLiteral("Size"), Value::integer(size)},
                                   {QStringLiteral("Font"), Value(QString(QLatin1String(font)))}},
                                  false))
                     : Value(dict({{QStringLiteral("Font"), Value(QString(QLatin1String(font)))},
                                   {QStringLiteral("Size"), Value::integer(size)}},
                                  false));
  };
  // An empty dictionary, then Helvetica at 123 with Font first, then Times at 456 with Size first,
  // twice.
  const Value attributeList(
      Array::create({Value(dict({}, false)), attributes("Helvetica", 123, false),
                     attributes("Times", 456, true), attributes("Times", 456, true)}));
  const QByteArray attributeInfo = hexBytes("010001010402020101030100");
  struct Case {
    const char* file;
    quint32 uid;
    Value expected;
  };
  const Case cases[] = {
      {"NSAttributedString.archive", 3, attributeList},
      {"NSAttributedString.archive", 16, Value::data(attributeInfo, true)},
      {"NSMutableAttributedString.archive", 2, Value::mutableString(QStringLiteral("0123456789"))},
      {"NSMutableAttributedString.archive", 4, attributeList},
      {"NSMutableAttributedString.archive", 17, Value::data(attributeInfo, true)},
      {"DateIntervalFormatter-Default.archive", 15, Value(Date{-13197600000.0})},
      {"NSKeyedUnarchiver-ComplexTest.plist", 6,
       Value(Array::create(
           {Value::null(), Value(QStringLiteral("hello")), Value::integer(34545),
            Value(dict({{QStringLiteral("key"), Value(QStringLiteral("val"))}}, false))},
           false))},
      {"NSIndexPath-ManyIndices.archive", 2, Value::data(hexBytes("04080f10172a"), true)},
      {"NSTextCheckingResult-SimpleRegex.archive", 7, Value::integer(3)},
  };
  for (const auto& c : cases) {
    const auto bytes = readFixture(QStringLiteral("keyed-archive/") + QLatin1String(c.file));
    ASSERT_TRUE(bytes) << c.file;
    // Each case decodes the fixture's object at uid as if it were the root.
    auto r = objectOfFixture(*bytes, c.uid);
    ASSERT_TRUE(r) << c.file << " " << c.uid << ": " << r.error().toStdString();
    EXPECT_TRUE(r.value() == c.expected)
        << c.file << " " << c.uid << ": " << r.value().debugDescription().toStdString();
    EXPECT_EQ(r.value().isMutable(), c.expected.isMutable()) << c.file << " " << c.uid;
    // For arrays the container's own mutability is checked too, as the values equal test does not
    // show it.
    if (c.expected.isArray()) {
      EXPECT_EQ(r.value().toArray()->isMutable(), c.expected.toArray()->isMutable()) << c.file;
    }
  }
}

// Object 12 must decode as mutable data of 118 bytes that start with the TZif2 header of the time
// zone file format.
TEST(KeyedArchiveFixtures, TimeZoneDataIsMutableDataInAnUnsupportedOuterClass) {
  QV_FIXTURE_OR_SKIP(bytes, "keyed-archive/DateIntervalFormatter-Default.archive");
  auto tz = objectOfFixture(bytes, 12);
  ASSERT_TRUE(tz) << tz.error().toStdString();
  EXPECT_TRUE(tz.value().isMutable());
  EXPECT_EQ(tz.value().toData().size(), 118);
  EXPECT_TRUE(tz.value().toData().startsWith("TZif2"));
}

// Decoding each whole fixture must fail with the unsupported class named, and in some cases the
// object number too.
TEST(KeyedArchiveFixtures, ClassesOutsideTheModelGiveAClearError) {
  const QString folder = fixturePath(QStringLiteral("keyed-archive"));
  if (!QDir(folder).exists()) GTEST_SKIP() << "fixture folder missing: " << folder.toStdString();
  struct Case {
    const char* file;
    const char* expect;
  };
  const Case cases[] = {
      {"NSAttributedString.archive", "unsupported class NSAttributedString (object 1)"},
      {"NSMutableAttributedString.archive", "unsupported class NSMutableAttributedString"},
      {"DateIntervalFormatter-Default.archive", "unsupported class NSDateIntervalFormatter"},
      {"NSKeyedUnarchiver-ComplexTest.plist", "unsupported class NSURL (object 16)"},
      {"NSSet-Numbers.archive", "unsupported class NSSet"},
      {"NSIndexPath-ManyIndices.archive", "unsupported class NSIndexPath"},
      {"NSTextCheckingResult-SimpleRegex.archive",
       "unsupported class NSSimpleRegularExpressionCheckingResult"},
  };
  for (const auto& c : cases) {
    const auto bytes = readFixture(QStringLiteral("keyed-archive/") + QLatin1String(c.file));
    ASSERT_TRUE(bytes) << c.file;
    auto r = KeyedUnarchiver::unarchiveObjectWithData(*bytes);
    ASSERT_FALSE(r) << c.file;
    EXPECT_TRUE(r.error().contains(QLatin1String(c.expect))) << r.error().toStdString();
  }
  // Object 6 of the regular-expression fixture is an NSValue of a kind other than 3, which is
  // refused by its kind number.
  QV_FIXTURE_OR_SKIP(regex, "keyed-archive/NSTextCheckingResult-SimpleRegex.archive");
  auto range = objectOfFixture(regex, 6);
  ASSERT_FALSE(range);
  EXPECT_TRUE(range.error().contains(QLatin1String("NSValue kind 4")))
      << range.error().toStdString();
}

// The XML twins hold the exact layouts of a rectangle value and an immutable array; the
// same objects in binary form must read as plistlib shows them.
TEST(KeyedArchiveFixtures, ReadsTheLayoutsOfTheXmlTwins) {
  const PropertyListRef null = P::string(QStringLiteral("$null"));
  // The instance keys are listed as $class, NS.rectval, NS.special, so the reader must find them
  // by name.
  auto rect = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(
      {null,
       P::dictionary(
           {QStringLiteral("$class"), QStringLiteral("NS.rectval"), QStringLiteral("NS.special")},
           {P::uid(3), P::uid(2), P::integer(3)}),
       P::string(QStringLiteral("{{400, 300}, {200, 300}}")),
       P::dictionary(
           {QStringLiteral("$classes"), QStringLiteral("$classname")},
           {P::array({P::string(QStringLiteral("NSValue")), P::string(QStringLiteral("NSObject"))}),
            P::string(QStringLiteral("NSValue"))})}));
  ASSERT_TRUE(rect) << rect.error().toStdString();
  EXPECT_EQ(rect.value().toRect(), (Rect{400, 300, 200, 300}));

  // UID 2 is named twice, so "baa" appears twice in the decoded array.
  auto array = KeyedUnarchiver::unarchiveObjectWithData(archiveOf(
      {null,
       P::dictionary({QStringLiteral("$class"), QStringLiteral("NS.objects")},
                     {P::uid(5), P::array({P::uid(2), P::uid(2), P::uid(3), P::uid(4)})}),
       P::string(QStringLiteral("baa")), P::string(QStringLiteral("black")),
       P::string(QStringLiteral("sheep")),
       P::dictionary(
           {QStringLiteral("$classes"), QStringLiteral("$classname")},
           {P::array({P::string(QStringLiteral("NSArray")), P::string(QStringLiteral("NSObject"))}),
            P::string(QStringLiteral("NSArray"))})}));
  ASSERT_TRUE(array) << array.error().toStdString();
  EXPECT_EQ(array.value().debugDescription(),
            QStringLiteral("[\"baa\", \"baa\", \"black\", \"sheep\"]"));
  // An NSArray class record must decode as an immutable array.
  EXPECT_FALSE(array.value().toArray()->isMutable());
}
}  // namespace

namespace {
// The outcome of one releasing decode, with the number of blocks let go of and the total number of
// blocks, for share checks.
struct DecodedLettingGo {
  Result<Value> value;
  std::size_t released = 0;
  std::size_t blocks = 0;
};

// Decodes an archive from pages that are let go of a page at a time and stay unreadable once
// let go of: a read of one stops the test.
DecodedLettingGo decodeLettingGo(const QByteArray& archive) {
  // The pages are sized to the archive and use Guard release, which the comment above this
  // function relies on: once let go of, a page cannot be read.
  PlaintextPages pages(static_cast<std::size_t>(archive.size()), 1, PlaintextPages::Release::Guard);
  EXPECT_TRUE(pages.isValid());
  // Copies the archive into the pages and then sets their size to its length.
  std::memcpy(pages.data(), archive.constData(), static_cast<std::size_t>(archive.size()));
  pages.setSize(static_cast<std::size_t>(archive.size()));
  const QByteArray bytes = pages.bytes();
  Result<Value> value =
      KeyedUnarchiver::unarchiveReleasing(bytes, pages, KeyedUnarchiver::Planned::First);
  // The counts are read after the decode returns, so they hold everything let go of by its end.
  return {std::move(value), pages.releasedBlocks(), pages.blockCount()};
}

// A list of records as a vault's are: a few kinds of value, texts some records share.
Value recordList(int count) {
  // Each record has a name, a mutable password, a note that every tenth record shares and others
  // fill with 40 of one letter, a date, a small count, an icon that is data every fiftieth record
  // and null otherwise, and a one-tag list.
  auto records = Array::create();
  const QString shared = QStringLiteral("shared by every tenth record");
  for (int i = 0; i < count; ++i)
    records->append(Value(dict({
        {QStringLiteral("name"), Value(QStringLiteral("Record %1").arg(i))},
        {QStringLiteral("password"), Value::mutableString(QStringLiteral("pw %1").arg(i * 7))},
        {QStringLiteral("note"), Value(i % 10 == 0 ? shared : QString(40, QChar(u'a' + i % 26)))},
        {QStringLiteral("created"), Value(Date{700000000.0 + i})},
        {QStringLiteral("uses"), Value::integer(i % 4)},
        {QStringLiteral("icon"),
         i % 50 == 0 ? Value::data(QByteArray(300, char(i))) : Value::null()},
        {QStringLiteral("tags"), Value(Array::create({Value(QStringLiteral("t%1").arg(i % 3))}))},
    })));
  return Value(records);
}
}  // namespace

// Decoding a list while letting go of what it has read gives what decoding it whole gives, and
// never reads a page again once let go of: shared objects, an element reaching back to an
// earlier one's objects, a dictionary named twice, damage halfway, the other editions' layout.
TEST(KeyedUnarchiver, LettingGoOfReadBytesDecodesAsAWholeDecodeDoes) {
  // Each case decodes once whole and once with releasing pages; the two results must agree, and
  // enough blocks must have been let go of.
  struct Case {
    const char* name;
    QByteArray archive;
    // The least share of pages let go of by the end; below 0, none at all.
    double released;
  };
  std::vector<Case> cases;
  // 3000 records from our own archiver: at least 90% of the blocks must be let go of.
  cases.push_back({"records our archiver wrote",
                   KeyedArchiver::archivedDataWithRootObject(recordList(3000)).value(), 0.9});
  {
    // One dictionary at both ends of the list: the second names the first's objects.
    const Value list = recordList(2000);
    // The last element becomes the first dictionary itself, so the end of the list names objects
    // from its start.
    list.toArray()->values().back() = list.toArray()->at(0);
    cases.push_back({"a dictionary named at both ends",
                     KeyedArchiver::archivedDataWithRootObject(list).value(), 0.9});
  }
  {
    // As the other editions write: every UID, key and key list stored once and shared, and
    // the last element naming a text that lies with the first. Then with key lists of each
    // element's own, equal to the others' (one key for the first half, another after).
    for (const bool ownKeys : {false, true}) {
      // Layout: 0 "$null", 1 the root, 2 and 3 the class records, 4 "k", 5 "k2". Elements then
      // come in pairs: element 0 is object 6 with text 7, element 1 is 8 with text 9, and so on.
      std::vector<PropertyListRef> objects{P::string(QStringLiteral("$null")),
                                           nullptr,
                                           classRecord("NSArray"),
                                           classRecord("NSDictionary"),
                                           P::string(QStringLiteral("k")),
                                           P::string(QStringLiteral("k2"))};
      // One key list object named by every element when ownKeys is false.
      const PropertyListRef sharedKeys = P::array({P::uid(4)});
      const quint32 firstText = 7;
      std::vector<PropertyListRef> elements;
      const int count = 3000;
      for (int i = 0; i < count; ++i) {
        const auto text = static_cast<quint32>(objects.size() + 1);
        // With ownKeys, each element gets its own list: "k" for the first 1500 elements and "k2"
        // for the other 1500.
        const PropertyListRef keys =
            ownKeys ? P::array({P::uid(i < count / 2 ? 4 : 5)}) : sharedKeys;
        elements.push_back(P::uid(static_cast<quint32>(objects.size())));
        objects.push_back(instance(3, {QStringLiteral("NS.keys"), QStringLiteral("NS.objects")},
                                   {keys, P::array({P::uid(i == count - 1 ? firstText : text)})}));
        objects.push_back(P::string(QStringLiteral("text %1 ").arg(i).repeated(4)));
      }
      // Naming the second key from the root puts its UID's bytes up front, away from the
      // first list that holds it.
      objects[1] = ownKeys ? instance(2, {QStringLiteral("NS.objects"), QStringLiteral("later")},
                                      {P::array(elements), P::uid(5)})
                           : instance(2, {QStringLiteral("NS.objects")}, {P::array(elements)});
      cases.push_back({ownKeys ? "key lists of their own" : "the other editions' layout",
                       archiveOf(objects), 0.8});
      // Damage in the last element but one: both decodes fail alike.
      objects[objects.size() - 3] = P::dictionary({QStringLiteral("$class")}, {P::integer(1)});
      // A share of 0 sets no minimum, so only agreement between the two decodes is checked.
      cases.push_back({"damage near the end", archiveOf(objects), 0.0});
    }
  }
  {
    // Every element naming one long list: the last one reads it, so its blocks stay to the
    // end.
    std::vector<PropertyListRef> objects{P::string(QStringLiteral("$null")), nullptr,
                                         classRecord("NSArray"), nullptr};
    std::vector<PropertyListRef> items, elements;
    for (int i = 0; i < 2000; ++i) {
      items.push_back(P::uid(static_cast<quint32>(objects.size())));
      objects.push_back(P::string(QStringLiteral("item %1").arg(i)));
    }
    objects[3] = instance(2, {QStringLiteral("NS.objects")}, {P::array(items)});
    // All 2000 root elements name object 3, the one long list.
    for (int i = 0; i < 2000; ++i) elements.push_back(P::uid(3));
    objects[1] = instance(2, {QStringLiteral("NS.objects")}, {P::array(elements)});
    cases.push_back({"every element naming one long list", archiveOf(objects), 0.0});
  }
  // With a dictionary at the root, no block may be let go of at all.
  cases.push_back({"a dictionary root",
                   KeyedArchiver::archivedDataWithRootObject(
                       Value(dict({{QStringLiteral("list"), recordList(500)}})))
                       .value(),
                   -1.0});
  // Every readable file in the fixture folder becomes a case with no minimum share.
  QDirIterator fixtures(fixturePath(QStringLiteral("keyed-archive")), QDir::Files);
  while (fixtures.hasNext()) {
    const QString path = fixtures.next();
    if (const auto bytes =
            readFixture(QStringLiteral("keyed-archive/") + QFileInfo(path).fileName()))
      cases.push_back({"a fixture", *bytes, 0.0});
  }

  for (const Case& c : cases) {
    const Result<Value> whole = KeyedUnarchiver::unarchiveObjectWithData(c.archive);
    const DecodedLettingGo lettingGo = decodeLettingGo(c.archive);
    // The two decodes must succeed or fail together, with equal values or identical error texts.
    ASSERT_EQ(bool(whole), bool(lettingGo.value)) << c.name;
    if (whole)
      EXPECT_TRUE(whole.value() == lettingGo.value.value()) << c.name;
    else
      EXPECT_EQ(whole.error(), lettingGo.value.error()) << c.name;
    // A negative share demands that nothing was let go of; otherwise released must reach that
    // fraction of all blocks.
    if (c.released < 0)
      EXPECT_EQ(lettingGo.released, 0u) << c.name;
    else
      EXPECT_GE(double(lettingGo.released), c.released * double(lettingGo.blocks))
          << c.name << ": " << lettingGo.released << " of " << lettingGo.blocks;
  }
}
