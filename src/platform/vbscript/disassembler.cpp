/*
 * Turns compiled functions into text, one line for each instruction. A line shows the
 * instruction's number, its source line, the operation's name, its operands and the resume
 * position. The switch on the operation decides how the fields a, b and c are read, because the
 * same field can be an operand, a jump target or a plain number. Constants and early pairs are
 * looked up in the unit the function belongs to.
 */
#include "platform/vbscript/disassembler.h"

#include "platform/vbscript/vbserrors.h"

#include <QStringList>

namespace vbs {

namespace {

const char* opName(OpCode op)
{
    // The macro turns each name of the opcode list into a string, so the table grows with the list
    // and is indexed by the opcode's value.
    static const char* const names[] = {
#define VBS_NAME(name) #name,
        VBS_OPCODES(VBS_NAME)
#undef VBS_NAME
    };
    const auto i = size_t(op);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

// Writes an operand as a letter for its kind and its index, such as r3 for register 3; a constant
// also shows its value, with texts in quotes.
QString operand(const Unit& unit, std::int32_t op)
{
    if (op == kNoOperand)
        return QStringLiteral("-");
    const std::int32_t i = operandIndex(op);
    switch (operandKind(op)) {
    case KReg: return QStringLiteral("r%1").arg(i);
    case KConst: {
        const Variant& v = unit.consts[size_t(i)];
        QString text;
        try {
            text = v.isString() ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : v.toString();
        } catch (const ScriptError&) {
            // A constant without a text form (Null) is listed as "?": the listing is
            // read by people only.
            text = QStringLiteral("?");
        }
        return QStringLiteral("k%1(%2)").arg(i).arg(text);
    }
    case KGlobal: return QStringLiteral("g%1").arg(i);
    case KField: return QStringLiteral("f%1").arg(i);
    }
    return QStringLiteral("?");
}

} // namespace

QString disassemble(const Function& fn)
{
    QStringList lines;
    lines << QStringLiteral("function %1 (params %2, registers %3)").arg(fn.name).arg(fn.nparams).arg(fn.nregs);
    const Unit& unit = *fn.unit;
    for (size_t pc = 0; pc < fn.code.size(); ++pc) {
        const Instr& in = fn.code[pc];
        // Numbers are padded on the left and the name, with its negative width, on the right, so
        // columns line up. The vectors `lines` and `resume` are read in step with `code` and need
        // an element for each instruction.
        QString text = QStringLiteral("%1  L%2  %3").arg(pc, 4).arg(fn.lines[pc], 3).arg(QLatin1String(opName(in.op)), -12);
        switch (in.op) {
        // Jumps keep their target in a as an instruction number of this listing, so it is printed
        // as it is and not decoded as an operand.
        case OpCode::Jmp: text += QStringLiteral("-> %1").arg(in.a); break;
        case OpCode::JmpFalse:
        case OpCode::JmpTrue: text += QStringLiteral("%1 -> %2").arg(operand(unit, in.b)).arg(in.a); break;
        case OpCode::JmpCmp:
            text += QStringLiteral("%1 cmp%2 %3 -> %4%5")
                        .arg(operand(unit, in.b))
                        .arg((in.flags >> kFlagCmpShift) & 7)
                        .arg(operand(unit, in.c))
                        .arg(in.a)
                        .arg(in.flags & kFlagJumpIfTrue ? QStringLiteral(" if true") : QString());
            break;
        case OpCode::JmpEarly:
            text += QStringLiteral("%1 early#%2 -> %3%4")
                        .arg(operand(unit, in.b))
                        .arg(in.c)
                        .arg(in.a)
                        .arg(in.flags & kFlagJumpIfTrue ? QStringLiteral(" if true") : QString());
            break;
        case OpCode::CallEarly:
            text += QStringLiteral("%1 %2 early#%3").arg(operand(unit, in.a), operand(unit, in.b)).arg(in.c);
            break;
        case OpCode::EarlyPair: {
            // Here c is an index into the unit's pairs, and the details of both calls come from
            // that record; only the jump target is in the instruction itself.
            const EarlyPair& pair = unit.earlyPairs[size_t(in.c)];
            text += QStringLiteral("%1 early#%2, %3 at %4 -> %5")
                        .arg(operand(unit, pair.first.b))
                        .arg(pair.first.c)
                        .arg(operand(unit, pair.calls[1].objectOperand))
                        .arg(pair.second)
                        .arg(in.a);
            break;
        }
        case OpCode::OnError:
        case OpCode::Raise: text += QString::number(in.a); break;
        // Here b is a count and not an operand: r4 x3 means three places starting at r4.
        case OpCode::ClearRange: text += QStringLiteral("%1 x%2").arg(operand(unit, in.a)).arg(in.b); break;
        case OpCode::Add: case OpCode::Sub: case OpCode::Mul: case OpCode::Div: case OpCode::IntDiv:
        case OpCode::Mod: case OpCode::Pow: case OpCode::Concat: case OpCode::Eq: case OpCode::Ne:
        case OpCode::Lt: case OpCode::Le: case OpCode::Gt: case OpCode::Ge: case OpCode::Is: case OpCode::And:
        case OpCode::Or: case OpCode::Xor: case OpCode::Eqv: case OpCode::Imp:
            text += QStringLiteral("%1 %2 %3").arg(operand(unit, in.a), operand(unit, in.b), operand(unit, in.c));
            break;
        // For the remaining operations c is a plain number, marked with #. An operation whose c is
        // an operand has to be listed in the case above, or its encoded value would be printed
        // raw.
        default:
            text += QStringLiteral("%1 %2 %3").arg(operand(unit, in.a), operand(unit, in.b),
                                                   in.c == kNoOperand ? QStringLiteral("-") : QStringLiteral("#%1").arg(in.c));
            break;
        }
        text += QStringLiteral("  resume %1").arg(fn.resume[pc]);
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

QString disassemble(const Unit& unit)
{
    QStringList parts;
    for (const auto& fn : unit.functions)
        parts << disassemble(*fn);
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace vbs
