// Arithmetic with AutoLISP's rules (integers stay 32-bit integers and wrap
// around; one real makes the result real), comparisons, geometry and rtos.
#include "cadhost/lisp/Interpreter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lisp {

namespace {

// Keeps the low 32 bits as a signed integer: 2147483647 + 1 = 2147483648 becomes -2147483648.
qint32 wrap(qint64 v) { return qint32(quint32(quint64(v))); }

bool allIntegers(const Args& a)
{
    // numberArg rejects any non-number met before the first real; the scan stops at that real.
    for (const Value& v : a)
        if (numberArg(v), v.type != Type::Int) return false;
    return true;
}

// Infinity and NaN are refused, so results such as (exp 1000) throw "floating-point overflow"
// instead of returning a non-finite real.
Value realResult(double v)
{
    if (!std::isfinite(v)) throw LispError("floating-point overflow");
    return makeReal(v);
}

enum class Op { Add, Sub, Mul, Div };

Value arithmetic(Args& a, Op op)
{
    const bool ints = allIntegers(a);
    // With no arguments, (*) gives 1 and (+), (-) and (/) give 0.
    if (a.empty()) return makeInt(op == Op::Mul ? 1 : 0);
    // One argument to - negates it; the 64-bit negation lets -2147483648 wrap back to itself.
    if (a.size() == 1 && op == Op::Sub) return ints ? makeInt(wrap(-qint64(a[0].i))) : makeReal(-a[0].number());
    if (ints) {
        // A 64-bit accumulator that is wrapped after each operation keeps an int32 product, or
        // -2147483648 / -1, from overflowing before it is wrapped.
        qint64 acc = a[0].i;
        for (size_t k = 1; k < a.size(); ++k) {
            const qint64 x = a[k].i;
            switch (op) {
            case Op::Add: acc = wrap(acc + x); break;
            case Op::Sub: acc = wrap(acc - x); break;
            case Op::Mul: acc = wrap(acc * x); break;
            case Op::Div:
                if (x == 0) throw LispError("divide by zero");
                // C++ division truncates toward zero: (/ 7 2) is 3 and (/ -7 2) is -3.
                acc = wrap(acc / x);
                break;
            }
        }
        return makeInt(qint32(acc));
    }
    double acc = a[0].number();
    for (size_t k = 1; k < a.size(); ++k) {
        const double x = a[k].number();
        switch (op) {
        case Op::Add: acc += x; break;
        case Op::Sub: acc -= x; break;
        case Op::Mul: acc *= x; break;
        case Op::Div:
            if (x == 0) throw LispError("divide by zero");
            acc /= x;
            break;
        }
    }
    return realResult(acc);
}

// -1, 0, 1 for numbers or strings; anything else is a bad argument.
int compare(const Value& x, const Value& y)
{
    // Strings compare by QString::compare; a string against a number reports the non-string
    // argument as numberp.
    if (x.type == Type::Str && y.type == Type::Str) return stringOf(x).compare(stringOf(y)) < 0 ? -1 : (stringOf(x) == stringOf(y) ? 0 : 1);
    if (x.type == Type::Str) badArgument("numberp", y);
    numberArg(x);
    numberArg(y);
    // Two integers compare exactly; a mixed pair compares as doubles.
    if (x.type == Type::Int && y.type == Type::Int) return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    return x.number() < y.number() ? -1 : (x.number() > y.number() ? 1 : 0);
}

template <bool (*Holds)(int)>
Value chain(Interpreter& in, Args& a)
{
    // Each adjacent pair must satisfy Holds: (< 1 2 3) is T, (< 1 3 2) is nil.
    needArgs(a, 1, SIZE_MAX);
    for (size_t k = 0; k + 1 < a.size(); ++k)
        if (!Holds(compare(a[k], a[k + 1]))) return Value{};
    // A single argument still goes through compare so that its type is checked: (< 5) is T, while
    // a non-number, non-string argument throws.
    if (a.size() == 1) compare(a[0], a[0]);
    return in.t();
}

bool less(int c) { return c < 0; }
bool greater(int c) { return c > 0; }
bool lessEqual(int c) { return c <= 0; }
bool greaterEqual(int c) { return c >= 0; }
bool same(int c) { return c == 0; }

double realArg1(Args& a)
{
    needArgs(a, 1, 1);
    return numberArg(a[0]);
}

[[noreturn]] void undefinedFor(const Value& v) { throw LispError("function undefined for argument: " + printValue(v, true)); }

struct Point {
    double x, y, z;
    bool has3;
};

// Needs two or three numbers: a fourth element or a non-number throws, and fewer than two throws
// after the scan.
Point pointArg(const Value& v)
{
    std::vector<double> xs;
    for (Value rest = v; rest.type == Type::List; rest = cell(rest).cdr) {
        if (!cell(rest).car.isNumber() || xs.size() == 3) throw LispError("bad argument type: 2D/3D point: " + printValue(v, true));
        xs.push_back(cell(rest).car.number());
    }
    if (xs.size() < 2) throw LispError("bad argument type: 2D/3D point: " + printValue(v, true));
    return {xs[0], xs[1], xs.size() == 3 ? xs[2] : 0.0, xs.size() == 3};
}

// A non-negative length as a whole number and a fraction in 1/2^precision steps.
QString fraction(double v, int precision)
{
    // precision is clamped to 0..8, so the steps run from wholes to 1/256.
    const qint64 denominator = qint64(1) << std::clamp(precision, 0, 8);
    // Past 2^53 steps a double holds no fraction, and the steps no longer fit an integer.
    if (v * double(denominator) >= 0x1p53) return QString::number(std::round(v), 'f', 0);
    qint64 steps = std::llround(v * double(denominator));
    // Example: 2.75 at precision 3 is 22 eighths, whole 2 and 6/8, halved to "2 3/4".
    qint64 whole = steps / denominator, num = steps % denominator, den = denominator;
    while (num && num % 2 == 0) num /= 2, den /= 2;
    if (!num) return QString::number(whole);
    return (whole ? QString::number(whole) + " " : QString()) + QString("%1/%2").arg(num).arg(den);
}

QString feetInches(double inches, int precision, bool fractional)
{
    // The 1e-12 nudge lets a quotient a hair below a whole number floor up to it.
    const double feet = std::floor(inches / 12 + 1e-12);
    // Past 2^53 inches the difference is rounding noise, not inches left over.
    const double left = inches - feet * 12;
    // A remainder pushed just below zero by that nudge, or reaching 12, is shown as 0.
    const double rest = left > 0 && left < 12 ? left : 0.0;
    const QString in = fractional ? fraction(rest, precision) : QString::number(rest, 'f', precision);
    return QString("%1'-%2\"").arg(QString::number(feet, 'f', 0), in);
}

// Decimal digits as DIMZIN asks: bit 8 drops trailing zeros (and a point
// left alone), bit 4 the zero before the point.
QString suppressZeros(QString s, int dimzin)
{
    // With bit 8, "3.000" becomes "3." and then "3". With bit 4 as well, "0.5000" becomes ".5",
    // and "-0.25" becomes "-.25".
    if ((dimzin & 8) && s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    if (dimzin & 4) {
        if (s.startsWith("0.")) s.remove(0, 1);
        else if (s.startsWith("-0.")) s.remove(1, 1);
    }
    return s;
}

QString realToString(double v, int mode, int precision, int dimzin)
{
    if (!std::isfinite(v)) return printReal(v);
    precision = std::clamp(precision, 0, 15);
    // Modes 3 to 5 format the magnitude and put the sign in front, so -30 in mode 3 with precision
    // 2 gives -2'-6.00".
    const QString sign = v < 0 ? "-" : "";
    const double a = std::fabs(v);
    switch (mode) {
    // Scientific notation in mode 1 ignores DIMZIN; only mode 2 applies it.
    case 1: return QString::number(v, 'E', precision);
    case 2: return suppressZeros(QString::number(v, 'f', precision), dimzin);
    case 3: return sign + feetInches(a, precision, false);
    case 4: return sign + feetInches(a, precision, true);
    case 5: return sign + fraction(a, precision);
    }
    throw LispError("bad argument value: " + QString::number(mode));
}

}  // namespace

void addMathFunctions(Interpreter& in)
{
    in.defineFunction("+", [](Interpreter&, Args& a) { return arithmetic(a, Op::Add); });
    in.defineFunction("-", [](Interpreter&, Args& a) { return arithmetic(a, Op::Sub); });
    in.defineFunction("*", [](Interpreter&, Args& a) { return arithmetic(a, Op::Mul); });
    in.defineFunction("/", [](Interpreter&, Args& a) { return arithmetic(a, Op::Div); });
    in.defineFunction("1+", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        return a[0].type == Type::Int ? makeInt(wrap(qint64(a[0].i) + 1)) : realResult(numberArg(a[0]) + 1);
    });
    in.defineFunction("1-", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        return a[0].type == Type::Int ? makeInt(wrap(qint64(a[0].i) - 1)) : realResult(numberArg(a[0]) - 1);
    });
    in.defineFunction("REM", [](Interpreter&, Args& a) {
        needArgs(a, 1, SIZE_MAX);
        const bool ints = allIntegers(a);
        if (ints) {
            qint32 acc = a[0].i;
            for (size_t k = 1; k < a.size(); ++k) {
                if (a[k].i == 0) throw LispError("divide by zero");
                // A divisor of -1 always leaves 0; it is handled apart so INT32_MIN % -1 is never
                // computed. The sign follows the dividend: (rem -7 2) is -1.
                acc = a[k].i == -1 ? 0 : acc % a[k].i;
            }
            return makeInt(acc);
        }
        double acc = a[0].number();
        for (size_t k = 1; k < a.size(); ++k) {
            if (a[k].number() == 0) throw LispError("divide by zero");
            // fmod also keeps the dividend's sign: (rem -7.5 2) is -1.5.
            acc = std::fmod(acc, a[k].number());
        }
        return makeReal(acc);
    });
    in.defineFunction("ABS", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        // The absolute value is taken in 64 bits and wrapped, so (abs -2147483648) stays
        // -2147483648.
        return a[0].type == Type::Int ? makeInt(wrap(std::llabs(a[0].i))) : makeReal(std::fabs(numberArg(a[0])));
    });
    in.defineFunction("MIN", [](Interpreter&, Args& a) {
        if (a.empty()) return makeInt(0);
        const bool ints = allIntegers(a);
        Value best = a[0];
        for (const Value& v : a)
            if (v.number() < best.number()) best = v;
        // If any argument is real, the chosen value is returned as a real: (min 1 2.5) is 1.0.
        return ints ? best : makeReal(best.number());
    });
    in.defineFunction("MAX", [](Interpreter&, Args& a) {
        if (a.empty()) return makeInt(0);
        const bool ints = allIntegers(a);
        Value best = a[0];
        for (const Value& v : a)
            if (v.number() > best.number()) best = v;
        return ints ? best : makeReal(best.number());
    });
    in.defineFunction("FIX", [](Interpreter&, Args& a) {
        const double v = std::trunc(realArg1(a));
        if (v < INT32_MIN || v > INT32_MAX) return makeReal(v);  // beyond 32 bits the truncated real
        return makeInt(qint32(v));
    });
    in.defineFunction("FLOAT", [](Interpreter&, Args& a) { return makeReal(realArg1(a)); });
    in.defineFunction("SQRT", [](Interpreter&, Args& a) {
        const double v = realArg1(a);
        if (v < 0) undefinedFor(a[0]);
        return makeReal(std::sqrt(v));
    });
    in.defineFunction("SIN", [](Interpreter&, Args& a) { return makeReal(std::sin(realArg1(a))); });
    in.defineFunction("COS", [](Interpreter&, Args& a) { return makeReal(std::cos(realArg1(a))); });
    in.defineFunction("ATAN", [](Interpreter&, Args& a) {
        needArgs(a, 1, 2);
        // With two arguments the first is y and the second x, so the angle follows the quadrant of
        // the point (x, y).
        return makeReal(a.size() == 1 ? std::atan(numberArg(a[0])) : std::atan2(numberArg(a[0]), numberArg(a[1])));
    });
    in.defineFunction("EXP", [](Interpreter&, Args& a) { return realResult(std::exp(realArg1(a))); });
    in.defineFunction("LOG", [](Interpreter&, Args& a) {
        const double v = realArg1(a);
        if (v <= 0) undefinedFor(a[0]);
        return makeReal(std::log(v));
    });
    in.defineFunction("EXPT", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        // Integer power only for two integers and a non-negative exponent; a negative exponent or
        // a real argument goes through pow.
        if (allIntegers(a) && a[1].i >= 0) {
            qint64 acc = 1;
            for (qint32 k = 0; k < a[1].i && k < 64; ++k) acc = wrap(acc * a[0].i);
            return makeInt(qint32(acc));
        }
        return realResult(std::pow(a[0].number(), a[1].number()));
    });
    in.defineFunction("MINUSP", [](Interpreter& in, Args& a) { return boolValue(in, realArg1(a) < 0); });
    in.defineFunction("ZEROP", [](Interpreter& in, Args& a) { return boolValue(in, realArg1(a) == 0); });

    in.defineFunction("=", chain<same>);
    in.defineFunction("<", chain<less>);
    in.defineFunction(">", chain<greater>);
    in.defineFunction("<=", chain<lessEqual>);
    in.defineFunction(">=", chain<greaterEqual>);
    in.defineFunction("/=", [](Interpreter& in, Args& a) {
        needArgs(a, 1, SIZE_MAX);
        // Only adjacent arguments are compared, so (/= 1 2 1) is T.
        for (size_t k = 0; k + 1 < a.size(); ++k)
            if (compare(a[k], a[k + 1]) == 0) return Value{};
        return in.t();
    });

    in.defineFunction("DISTANCE", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        const Point p = pointArg(a[0]), q = pointArg(a[1]);
        // The z difference counts only when both points have three coordinates.
        const double dz = p.has3 && q.has3 ? q.z - p.z : 0;
        return makeReal(std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + dz * dz));
    });
    in.defineFunction("ANGLE", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        const Point p = pointArg(a[0]), q = pointArg(a[1]);
        double angle = std::atan2(q.y - p.y, q.x - p.x);
        // Brought into 0 to 2π: a point straight below gives 3π/2 rather than -π/2.
        if (angle < 0) angle += 2 * std::numbers::pi;
        return makeReal(angle);
    });
    in.defineFunction("POLAR", [](Interpreter&, Args& a) {
        needArgs(a, 3, 3);
        const Point p = pointArg(a[0]);
        const double angle = numberArg(a[1]), dist = numberArg(a[2]);
        std::vector<Value> out{makeReal(p.x + dist * std::cos(angle)), makeReal(p.y + dist * std::sin(angle))};
        // A 3D base point keeps its z unchanged; only x and y move.
        if (p.has3) out.push_back(makeReal(p.z));
        return makeList(out);
    });
    in.defineFunction("RTOS", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 3);
        const double v = numberArg(a[0]);
        // A nil mode or precision counts as omitted and takes the default.
        const int mode = a.size() >= 2 && !a[1].isNil() ? intArg(a[1]) : 2;  // LUNITS
        const int precision = a.size() == 3 && !a[2].isNil() ? intArg(a[2]) : 4;  // LUPREC
        return makeString(realToString(v, mode, precision, in.dimzin ? in.dimzin() : 0));
    });
    // A plain variable, so a program can reassign it.
    in.intern("PI")->value = makeReal(std::numbers::pi);
}

}  // namespace lisp
