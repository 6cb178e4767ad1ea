/*
 * Gives typed access to raw record bytes. The layouts hold each kind's size and field offsets,
 * RecordView turns an offset into a read or write through the integer, Real and short-text
 * helpers, and the three record views name the fields on top of it. A view is only a pointer to
 * bytes owned elsewhere, such as in a RecordList, so it must not be used after that block has
 * moved. Nothing checks bounds: the pointer must have the whole record's Size bytes behind it.
 */
#pragma once

// The three record kinds of a year's files. A record is a block of bytes of its kind's size; the
// views below read and write the interpreted fields at their offsets and leave every other byte
// alone. Each layout is written down once, here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "byte_order.h"
#include "harvest_year.h"
#include "real48.h"
#include "short_text.h"

// A short text takes one length byte and then its characters, and a Real takes six bytes, so
// Schlagname fills bytes 5 to 20 and Schlagflaeche 21 to 26. Bytes 27 to 498 and 501 to 508 belong
// to no field, and the setters leave them as they are.
struct SchlagLayout {
  static constexpr std::size_t Size = 509;
  static constexpr std::size_t SchlagIndex = 0;  // Int16
  static constexpr std::size_t Teil = 2;         // UInt8
  // At an odd offset this number is not aligned, so it has to be read through the byte helpers and
  // not through a cast pointer.
  static constexpr std::size_t Erntejahr = 3;    // UInt16
  static constexpr std::size_t Schlagname = 5;   // short text of 15
  static constexpr int SchlagnameChars = 15;
  static constexpr std::size_t Schlagflaeche = 21;  // Real
  static constexpr std::size_t BetrSchlagNr = 499;  // UInt16
};

// The texts and first Reals of each Posten lie back to back: 56 + 16 = 72, 72 + 11 = 83, 83 + 6 =
// 89, and likewise 225, 241, 252, 258 and 264. Raising a character count would make a text run
// into the field after it unless the offsets move too.
struct ArbeitLayout {
  static constexpr std::size_t Size = 512;
  static constexpr std::size_t SchlagIndex = 2;       // UInt16
  static constexpr std::size_t Art = 4;               // UInt8
  static constexpr std::size_t Teil = 5;              // UInt8
  static constexpr std::size_t Merker = 8;            // UInt8
  static constexpr std::size_t Folgekennung = 15;     // UInt8
  static constexpr std::size_t Posten1Text = 56;      // short text of 15
  static constexpr std::size_t Posten1Kurztext = 72;  // short text of 10
  static constexpr std::size_t Posten1WertA = 83;     // Real
  static constexpr std::size_t Posten1WertB = 89;     // Real
  static constexpr std::size_t Posten1Modus = 105;    // UInt8
  static constexpr std::size_t Folgewert = 112;       // 4 raw bytes
  static constexpr std::size_t FolgewertSize = 4;
  static constexpr std::size_t Posten2Text = 225;      // short text of 15
  static constexpr std::size_t Posten2Kurztext = 241;  // short text of 10
  static constexpr std::size_t Posten2WertA = 252;     // Real
  static constexpr std::size_t Posten2WertB = 258;     // Real
  static constexpr std::size_t Posten2WertC = 264;     // Real
  static constexpr int TextChars = 15;
  static constexpr int KurztextChars = 10;
};

// parcelKey and parcelLabel find the three parcel texts through these constants. The key's 3 + 15
// + 10 + 15 = 43 bytes follow a changed character count, but the 42 characters to which
// parcelLabel limits its label are a number of their own: 15 + 1 + 10 + 1 + 15.
struct FlurLayout {
  static constexpr std::size_t Size = 256;
  static constexpr std::size_t SchlagIndex = 0;   // Int16
  static constexpr std::size_t Teil = 2;          // Int16
  static constexpr std::size_t FlurstText1 = 12;  // short text of 15
  static constexpr int FlurstText1Chars = 15;
  static constexpr std::size_t FlurstText2 = 28;  // short text of 10
  static constexpr int FlurstText2Chars = 10;
  static constexpr std::size_t FlurstText3 = 39;  // short text of 15
  static constexpr int FlurstText3Chars = 15;
  static constexpr std::size_t Gesamtflaeche = 55;  // Real
  static constexpr std::size_t Teilflaeche = 61;    // Real
  // The length byte and 20 characters end at byte 138, right before Typ.
  static constexpr std::size_t Zusatztext = 118;    // short text of 20
  static constexpr int ZusatztextChars = 20;
  static constexpr std::size_t Typ = 139;       // UInt8
  static constexpr std::size_t FlaecheL = 140;  // Real
};

// Shared plumbing of the views: P is std::uint8_t* (read and write) or const std::uint8_t*.
template <class P>
class RecordView {
 public:
  // For const std::uint8_t* the type pointed to is const, so this is false and the requires
  // clauses rule the setters out: calling one does not compile.
  static constexpr bool Writable = !std::is_const_v<std::remove_pointer_t<P>>;
  explicit RecordView(P bytes) : b_(bytes) {}
  P bytes() const { return b_; }

 protected:
  std::uint8_t u8(std::size_t o) const { return b_[o]; }
  std::uint16_t u16(std::size_t o) const { return le::getU16(b_ + o); }
  std::int16_t i16(std::size_t o) const { return le::getI16(b_ + o); }
  long double real(std::size_t o) const { return decodeReal(b_ + o); }
  Text text(std::size_t o, int n) const { return readShortText(b_ + o, n); }
  // The setters are const because they change the bytes pointed to and not the view itself, so a
  // view held as const can still write.
  void setU8(std::size_t o, std::uint8_t v) const requires Writable { b_[o] = v; }
  void setU16(std::size_t o, std::uint16_t v) const requires Writable { le::putU16(b_ + o, v); }
  void setI16(std::size_t o, std::int16_t v) const requires Writable { le::putI16(b_ + o, v); }
  // Zero is stored as six zero bytes, so setting 0 is how a Real is cleared.
  void setReal(std::size_t o, long double v) const requires Writable { encodeReal(v, b_ + o); }
  // n counts the characters without the length byte, so the field covers n + 1 bytes from o on.
  void setText(std::size_t o, int n, const Text& t) const requires Writable {
    writeShortText(b_ + o, n, t);
  }

  P b_;
};

// SchlagIndex and Teil have the same names in all three views, which lets a template such as
// OrphanFinder::add take records of each kind.
template <class P>
class SchlagRecView : public RecordView<P> {
  using L = SchlagLayout;
  using B = RecordView<P>;

 public:
  // TypedRecordList takes its record size from here, and makeRecord checks a background against
  // it.
  static constexpr std::size_t Size = L::Size;
  using B::B;
  std::int16_t SchlagIndex() const { return this->i16(L::SchlagIndex); }
  std::uint8_t Teil() const { return this->u8(L::Teil); }
  std::uint16_t Erntejahr() const { return this->u16(L::Erntejahr); }
  Text Schlagname() const { return this->text(L::Schlagname, L::SchlagnameChars); }
  long double Schlagflaeche() const { return this->real(L::Schlagflaeche); }
  std::uint16_t BetrSchlagNr() const { return this->u16(L::BetrSchlagNr); }

  void setSchlagIndex(std::int16_t v) const requires B::Writable {
    this->setI16(L::SchlagIndex, v);
  }
  void setTeil(std::uint8_t v) const requires B::Writable { this->setU8(L::Teil, v); }
  void setErntejahr(std::uint16_t v) const requires B::Writable { this->setU16(L::Erntejahr, v); }
  void setSchlagname(const Text& t) const requires B::Writable {
    this->setText(L::Schlagname, L::SchlagnameChars, t);
  }
  // Six bytes hold less than a long double can, so the value read back may differ slightly from
  // the one set.
  void setSchlagflaeche(long double v) const requires B::Writable {
    this->setReal(L::Schlagflaeche, v);
  }
  void setBetrSchlagNr(std::uint16_t v) const requires B::Writable {
    this->setU16(L::BetrSchlagNr, v);
  }
};

template <class P>
class ArbeitRecView : public RecordView<P> {
  using L = ArbeitLayout;
  using B = RecordView<P>;

 public:
  static constexpr std::size_t Size = L::Size;
  using B::B;
  // Unsigned here, while the other two kinds store it signed: the bytes FF FF read as 65535 in
  // this view and as -1 in those. OrphanFinder::add keeps the index in a long long, which has room
  // for both ranges.
  std::uint16_t SchlagIndex() const { return this->u16(L::SchlagIndex); }
  std::uint8_t Art() const { return this->u8(L::Art); }
  std::uint8_t Teil() const { return this->u8(L::Teil); }
  std::uint8_t Merker() const { return this->u8(L::Merker); }
  std::uint8_t Folgekennung() const { return this->u8(L::Folgekennung); }
  std::uint8_t Posten1Modus() const { return this->u8(L::Posten1Modus); }
  Text Posten1Text() const { return this->text(L::Posten1Text, L::TextChars); }
  Text Posten1Kurztext() const { return this->text(L::Posten1Kurztext, L::KurztextChars); }
  Text Posten2Text() const { return this->text(L::Posten2Text, L::TextChars); }
  Text Posten2Kurztext() const { return this->text(L::Posten2Kurztext, L::KurztextChars); }
  long double Posten1WertA() const { return this->real(L::Posten1WertA); }
  long double Posten1WertB() const { return this->real(L::Posten1WertB); }
  long double Posten2WertA() const { return this->real(L::Posten2WertA); }
  long double Posten2WertB() const { return this->real(L::Posten2WertB); }
  long double Posten2WertC() const { return this->real(L::Posten2WertC); }
  // Returns a pointer into the record, not a copy. There is no setter: through a writable view the
  // pointer itself can be written to, and the caller has to keep to FolgewertSize bytes.
  P Folgewert() const { return this->b_ + L::Folgewert; }

  // A negative index passed in wraps to the unsigned type: -1 is stored as 65535.
  void setSchlagIndex(std::uint16_t v) const requires B::Writable {
    this->setU16(L::SchlagIndex, v);
  }
  void setArt(std::uint8_t v) const requires B::Writable { this->setU8(L::Art, v); }
  void setTeil(std::uint8_t v) const requires B::Writable { this->setU8(L::Teil, v); }
  void setMerker(std::uint8_t v) const requires B::Writable { this->setU8(L::Merker, v); }
  void setFolgekennung(std::uint8_t v) const requires B::Writable {
    this->setU8(L::Folgekennung, v);
  }
  void setPosten1Modus(std::uint8_t v) const requires B::Writable {
    this->setU8(L::Posten1Modus, v);
  }
  void setPosten1Text(const Text& t) const requires B::Writable {
    this->setText(L::Posten1Text, L::TextChars, t);
  }
  void setPosten1Kurztext(const Text& t) const requires B::Writable {
    this->setText(L::Posten1Kurztext, L::KurztextChars, t);
  }
  void setPosten2Text(const Text& t) const requires B::Writable {
    this->setText(L::Posten2Text, L::TextChars, t);
  }
  void setPosten2Kurztext(const Text& t) const requires B::Writable {
    this->setText(L::Posten2Kurztext, L::KurztextChars, t);
  }
  void setPosten1WertA(long double v) const requires B::Writable {
    this->setReal(L::Posten1WertA, v);
  }
  void setPosten1WertB(long double v) const requires B::Writable {
    this->setReal(L::Posten1WertB, v);
  }
  void setPosten2WertA(long double v) const requires B::Writable {
    this->setReal(L::Posten2WertA, v);
  }
  void setPosten2WertB(long double v) const requires B::Writable {
    this->setReal(L::Posten2WertB, v);
  }
  void setPosten2WertC(long double v) const requires B::Writable {
    this->setReal(L::Posten2WertC, v);
  }
};

template <class P>
class FlurRecView : public RecordView<P> {
  using L = FlurLayout;
  using B = RecordView<P>;

 public:
  static constexpr std::size_t Size = L::Size;
  using B::B;
  std::int16_t SchlagIndex() const { return this->i16(L::SchlagIndex); }
  // Signed and two bytes wide here but a single unsigned byte in the other two kinds, so values
  // such as 300 or -1 can occur only in this one.
  std::int16_t Teil() const { return this->i16(L::Teil); }
  // Each call decodes the text anew. parcelKey reads the raw bytes of these three fields instead,
  // so that parcels can be hashed and compared as plain bytes.
  Text FlurstText1() const { return this->text(L::FlurstText1, L::FlurstText1Chars); }
  Text FlurstText2() const { return this->text(L::FlurstText2, L::FlurstText2Chars); }
  Text FlurstText3() const { return this->text(L::FlurstText3, L::FlurstText3Chars); }
  // PartAreaGatherer::add copies the six raw bytes of this field and of Teilflaeche by their
  // offsets and leaves the decoding to PartAreas::Part, so a change to how these two are stored
  // has to be made there as well.
  long double Gesamtflaeche() const { return this->real(L::Gesamtflaeche); }
  long double Teilflaeche() const { return this->real(L::Teilflaeche); }
  Text Zusatztext() const { return this->text(L::Zusatztext, L::ZusatztextChars); }
  std::uint8_t Typ() const { return this->u8(L::Typ); }
  long double FlaecheL() const { return this->real(L::FlaecheL); }

  void setSchlagIndex(std::int16_t v) const requires B::Writable {
    this->setI16(L::SchlagIndex, v);
  }
  void setTeil(std::int16_t v) const requires B::Writable { this->setI16(L::Teil, v); }
  // A shorter text set over a longer one gives the same parcel key as on a fresh record, since
  // parcelKey copies only as many characters as the length byte states.
  void setFlurstText1(const Text& t) const requires B::Writable {
    this->setText(L::FlurstText1, L::FlurstText1Chars, t);
  }
  void setFlurstText2(const Text& t) const requires B::Writable {
    this->setText(L::FlurstText2, L::FlurstText2Chars, t);
  }
  void setFlurstText3(const Text& t) const requires B::Writable {
    this->setText(L::FlurstText3, L::FlurstText3Chars, t);
  }
  void setZusatztext(const Text& t) const requires B::Writable {
    this->setText(L::Zusatztext, L::ZusatztextChars, t);
  }
  void setGesamtflaeche(long double v) const requires B::Writable {
    this->setReal(L::Gesamtflaeche, v);
  }
  void setTeilflaeche(long double v) const requires B::Writable {
    this->setReal(L::Teilflaeche, v);
  }
  void setTyp(std::uint8_t v) const requires B::Writable { this->setU8(L::Typ, v); }
  void setFlaecheL(long double v) const requires B::Writable { this->setReal(L::FlaecheL, v); }
};

using TSchlagRec = SchlagRecView<std::uint8_t*>;
using TArbeitRec = ArbeitRecView<std::uint8_t*>;
using TFlurRec = FlurRecView<std::uint8_t*>;
using ConstSchlagRec = SchlagRecView<const std::uint8_t*>;
using ConstArbeitRec = ArbeitRecView<const std::uint8_t*>;
using ConstFlurRec = FlurRecView<const std::uint8_t*>;

// The lease record, never looked into.
constexpr std::size_t kVerpaechRecSize = 175;

// "SCHL2005.DAT" and its kin: prefix, year without leading zeros, ".DAT".
std::string SchlagFileName(HarvestYear year);
// recordSizeOfFile goes by the prefix of such a name, so the prefixes of the three kinds have to
// differ.
std::string ArbeitFileName(HarvestYear year);
std::string FlurFileName(HarvestYear year);
// The record size of a data file by its name: year files by their prefix (in any case), else the
// lease file.
std::size_t recordSizeOfFile(const std::string& name);
// The years for which a folder holds a field file (named in any case), ascending; none for a
// folder that is not there.
std::vector<HarvestYear> yearsWithFieldFile(const std::string& folder);
// The year a merge takes when none is named: the last of yearsWithFieldFile.
std::optional<HarvestYear> defaultYear(const std::string& folder);
