#pragma once
// VBScript's operators on Variants: the result types, the promotion on overflow
// (Byte, Integer, Long, Double), Null propagation and the comparison rules.
#include "platform/vbscript/variant.h"

namespace vbs::ops {

Variant add(const Variant& a, const Variant& b);
Variant sub(const Variant& a, const Variant& b);
Variant mul(const Variant& a, const Variant& b);
Variant div(const Variant& a, const Variant& b);
Variant intDiv(const Variant& a, const Variant& b);
Variant mod(const Variant& a, const Variant& b);
Variant pow(const Variant& a, const Variant& b);
Variant concat(const Variant& a, const Variant& b);
Variant neg(const Variant& a);
Variant logicalNot(const Variant& a);
Variant logicalAnd(const Variant& a, const Variant& b);
Variant logicalOr(const Variant& a, const Variant& b);
Variant logicalXor(const Variant& a, const Variant& b);
Variant logicalEqv(const Variant& a, const Variant& b);
Variant logicalImp(const Variant& a, const Variant& b);

enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };
// Which operands are literals of the script text: a literal number compared with a
// String converts the String to a number, a literal String compared with a number
// converts the number to text; otherwise a number is less than any String.
enum : int { kLiteralLeft = 1, kLiteralRight = 2 };
Variant compare(const Variant& a, const Variant& b, Cmp op, int literalFlags = 0);
// -1, 0 or 1, or 2 when either side is Null (no order).
int compareOrder(const Variant& a, const Variant& b, int literalFlags, bool textCompare = false);
bool is(const Variant& a, const Variant& b);

// The truth of a condition (If, While, Until): Null and Empty are False.
bool truth(const Variant& v);

// Compares two texts binary (by code unit) or as text (case-insensitive): -1, 0, 1.
int compareStrings(QStringView a, QStringView b, bool textCompare);

} // namespace vbs::ops
