// Lists, predicates, evaluation and output.
#include "cadhost/lisp/Interpreter.h"

namespace lisp {

namespace {

// Follows a car/cdr path such as "ad". Nil anywhere along the way gives nil, and any other atom is
// a consp error. Example, CADR on (1 2 3): 'd' gives (2 3), then 'a' gives 2.
Value cxr(const Value& v, const char* path)
{
    // path read right to left, as the name: CADR is the car of the cdr
    Value out = v;
    for (int k = int(strlen(path)) - 1; k >= 0; --k) {
        if (out.isNil()) return {};
        if (out.type != Type::List) badArgument("consp", out);
        out = path[k] == 'a' ? cell(out).car : cell(out).cdr;
    }
    return out;
}

// Copies the elements of a list into a vector, so nil gives an empty vector. A dotted tail such as
// the 2 in (1 . 2) is an error, and its message prints the whole list.
std::vector<Value> items(const Value& list)
{
    needList(list);
    std::vector<Value> out;
    Value rest = list;
    for (; rest.type == Type::List; rest = cell(rest).cdr) out.push_back(cell(rest).car);
    if (!rest.isNil()) throw LispError("bad list: " + printValue(list, true));
    return out;
}

// Rebuilds tree with every subtree equal to oldItem replaced by newItem. The equality test comes
// before the atom check, so a whole tree equal to oldItem is replaced as well. Atoms that do not
// match are returned as they are; lists that do not match are rebuilt.
Value substitute(const Value& newItem, const Value& oldItem, const Value& tree, int depth)
{
    if (isEqual(tree, oldItem)) return newItem;
    if (tree.type != Type::List) return tree;
    // depth grows only by nesting into cars and dotted tails, not with list length, so a long flat
    // list never reaches this limit.
    if (depth > 10000) throw LispError("internal stack limit reached");
    ListBuilder out;
    Value rest = tree;
    for (; rest.type == Type::List; rest = cell(rest).cdr) out.add(substitute(newItem, oldItem, cell(rest).car, depth + 1));
    Value result = out.take();
    // ListBuilder makes a proper list, so the dotted tail is patched onto its last cons
    // afterwards. The loop ran at least once, so that cons exists. Example: (subst 'c 'b '(a . b))
    // builds (a), then sets its cdr to c, giving (a . c).
    if (!rest.isNil()) {  // a dotted tail
        Value last = result;
        while (cell(last).cdr.type == Type::List) last = cell(last).cdr;
        static_cast<Cons&>(*last.node).cdr = substitute(newItem, oldItem, rest, depth + 1);
    }
    return result;
}

// Gives the symbol name that TYPE returns. Nil gets an empty name, which TYPE turns into nil.
QString typeName(const Value& v)
{
    switch (v.type) {
    case Type::Nil: return {};
    case Type::Int: return "INT";
    case Type::Real: return "REAL";
    case Type::Str: return "STR";
    case Type::Sym: return "SYM";
    case Type::List: return "LIST";
    case Type::Subr: return "SUBR";
    case Type::Usubr: return "USUBR";
    case Type::VlaObject: return "VLA-OBJECT";
    case Type::Variant: return "VARIANT";
    case Type::SafeArray: return "SAFEARRAY";
    case Type::Ename: return "ENAME";
    case Type::PickSet: return "PICKSET";
    case Type::CatchAllError: return "VL-CATCH-ALL-APPLY-ERROR";
    }
    return {};
}

// princ/prin1 take an optional file; only the command line is offered.
void needNoFile(const Args& a)
{
    // Only a nil second argument is accepted, so (princ x nil) still writes to the command line.
    if (a.size() == 2 && !a[1].isNil()) badArgument("streamp", a[1]);
}

Value princ(Interpreter& in, Args& a, bool quoted)
{
    needArgs(a, 0, 2);
    needNoFile(a);
    if (a.empty()) return makeSymbol(in.intern(""));  // prints as nothing
    in.write(printValue(a[0], quoted));
    return a[0];
}

}  // namespace

// Each accessor becomes a one-argument function that calls cxr with PATH, the letters of its name
// between C and R.
#define LISP_CXR(NAME, PATH) \
    in.defineFunction(NAME, [](Interpreter&, Args& a) { needArgs(a, 1, 1); return cxr(a[0], PATH); })

void addCoreFunctions(Interpreter& in)
{
    LISP_CXR("CAR", "a"); LISP_CXR("CDR", "d");
    LISP_CXR("CAAR", "aa"); LISP_CXR("CADR", "ad"); LISP_CXR("CDAR", "da"); LISP_CXR("CDDR", "dd");
    LISP_CXR("CAAAR", "aaa"); LISP_CXR("CAADR", "aad"); LISP_CXR("CADAR", "ada"); LISP_CXR("CADDR", "add");
    LISP_CXR("CDAAR", "daa"); LISP_CXR("CDADR", "dad"); LISP_CXR("CDDAR", "dda"); LISP_CXR("CDDDR", "ddd");
    LISP_CXR("CAAAAR", "aaaa"); LISP_CXR("CAAADR", "aaad"); LISP_CXR("CAADAR", "aada"); LISP_CXR("CAADDR", "aadd");
    LISP_CXR("CADAAR", "adaa"); LISP_CXR("CADADR", "adad"); LISP_CXR("CADDAR", "adda"); LISP_CXR("CADDDR", "addd");
    LISP_CXR("CDAAAR", "daaa"); LISP_CXR("CDAADR", "daad"); LISP_CXR("CDADAR", "dada"); LISP_CXR("CDADDR", "dadd");
    LISP_CXR("CDDAAR", "ddaa"); LISP_CXR("CDDADR", "ddad"); LISP_CXR("CDDDAR", "ddda"); LISP_CXR("CDDDDR", "dddd");

    in.defineFunction("LIST", [](Interpreter&, Args& a) { return makeList(a); });
    in.defineFunction("CONS", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        return cons(a[0], a[1]);
    });
    in.defineFunction("NTH", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        qint32 n = intArg(a[0]);
        needList(a[1]);
        // A negative index gives nil. So does an index past the end or into a dotted tail, rather
        // than an error. Example, (nth 1 '(a b c)): one cdr, then the car, which is b.
        if (n < 0) return Value{};
        Value rest = a[1];
        for (; n > 0 && rest.type == Type::List; --n) rest = cell(rest).cdr;
        return rest.type == Type::List ? cell(rest).car : Value{};
    });
    in.defineFunction("LENGTH", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        return makeInt(qint32(items(a[0]).size()));
    });
    in.defineFunction("APPEND", [](Interpreter&, Args& a) {
        ListBuilder out;
        for (const Value& list : a)
            for (const Value& v : items(list)) out.add(v);
        return out.take();
    });
    in.defineFunction("REVERSE", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        Value out;
        // Consing each element onto the front reverses the order: (1 2 3) gives (3 2 1).
        for (const Value& v : items(a[0])) out = cons(v, out);
        return out;
    });
    in.defineFunction("LAST", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        const auto all = items(a[0]);
        // Gives nil for an empty list. A dotted list is already an error inside items.
        return all.empty() ? Value{} : all.back();
    });
    in.defineFunction("ASSOC", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        // Entries that are not lists are skipped. The first entry whose car is equal to the key is
        // returned whole, as the pair.
        for (const Value& v : items(a[1]))
            if (v.type == Type::List && isEqual(cell(v).car, a[0])) return v;
        return Value{};
    });
    in.defineFunction("MEMBER", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        needList(a[1]);
        // Returns the tail that starts at the first equal element. The walk follows cdrs, so a
        // dotted tail ends the search without an error.
        for (Value rest = a[1]; rest.type == Type::List; rest = cell(rest).cdr)
            if (isEqual(cell(rest).car, a[0])) return rest;
        return Value{};
    });
    in.defineFunction("SUBST", [](Interpreter&, Args& a) {
        needArgs(a, 3, 3);
        needList(a[2]);
        return substitute(a[0], a[1], a[2], 0);
    });

    in.defineFunction("EQ", [](Interpreter& in, Args& a) {
        needArgs(a, 2, 2);
        return boolValue(in, isEq(a[0], a[1]));
    });
    in.defineFunction("EQUAL", [](Interpreter& in, Args& a) {
        needArgs(a, 2, 3);
        // The optional third argument is a numeric tolerance passed to isEqual; without it the
        // tolerance is 0.
        return boolValue(in, isEqual(a[0], a[1], a.size() == 3 ? numberArg(a[2]) : 0));
    });
    in.defineFunction("NOT", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return boolValue(in, a[0].isNil());
    });
    in.defineFunction("NULL", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return boolValue(in, a[0].isNil());
    });
    in.defineFunction("ATOM", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return boolValue(in, a[0].type != Type::List);
    });
    in.defineFunction("LISTP", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return boolValue(in, a[0].isList());
    });
    in.defineFunction("NUMBERP", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return boolValue(in, a[0].isNumber());
    });
    in.defineFunction("BOUNDP", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        // True when the symbol's value is not nil, so a symbol set to nil counts as unbound.
        return boolValue(in, !symbolArg(a[0])->value.isNil());
    });
    in.defineFunction("TYPE", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        const QString name = typeName(a[0]);
        return name.isEmpty() ? Value{} : makeSymbol(in.intern(name));
    });

    in.defineFunction("EVAL", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return in.eval(a[0]);
    });
    in.defineFunction("SET", [](Interpreter& in, Args& a) {
        needArgs(a, 2, 2);
        in.assign(symbolArg(a[0]), a[1]);
        return a[1];
    });
    in.defineFunction("APPLY", [](Interpreter& in, Args& a) {
        needArgs(a, 2, 2);
        // Spreads the list in a[1] into the argument vector for in.apply. A dotted list is
        // rejected by items.
        Args args = items(a[1]);
        return in.apply(a[0], args);
    });
    // An error inside becomes a value the program can test, as in Visual LISP;
    // only a spent step budget still stops the program.
    in.defineFunction("VL-CATCH-ALL-APPLY", [](Interpreter& in, Args& a) {
        needArgs(a, 2, 2);
        Args args = items(a[1]);
        try {
            return in.apply(a[0], args);
        } catch (const LispError& e) {
            // A spent step budget also arrives as a LispError. It is rethrown unchanged, so it
            // still stops the outer program instead of becoming a value.
            if (in.outOfSteps()) throw;
            auto node = std::make_shared<CatchAllErrorNode>();
            node->message = e.text;
            return nodeValue(Type::CatchAllError, std::move(node));
        }
    });
    in.defineFunction("VL-CATCH-ALL-ERROR-P", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 1);
        return boolValue(in, a[0].type == Type::CatchAllError);
    });
    in.defineFunction("VL-CATCH-ALL-ERROR-MESSAGE", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        if (a[0].type != Type::CatchAllError) badArgument("vl-catch-all-apply-error", a[0]);
        return makeString(static_cast<const CatchAllErrorNode&>(*a[0].node).message);
    });
    in.defineFunction("MAPCAR", [](Interpreter& in, Args& a) {
        // Walks all the lists in step and stops at the end of the shortest one. Example, (mapcar
        // '+ '(1 2) '(10 20 30)): the third round finds the first list empty and returns (11 22).
        if (a.size() < 2) throw LispError("too few arguments");
        std::vector<Value> lists(a.begin() + 1, a.end());
        for (const Value& l : lists) needList(l);
        ListBuilder out;
        for (;;) {
            Args args;
            for (Value& l : lists) {
                if (l.type != Type::List) return out.take();
                args.push_back(cell(l).car);
                l = Value(cell(l).cdr);
            }
            // Counts one interpreter step for each call of the mapped function.
            in.step();
            out.add(in.apply(a[0], args));
        }
    });
    in.defineFunction("LOAD", [](Interpreter& in, Args& a) {
        needArgs(a, 1, 2);
        const QString& path = stringArg(a[0]);
        // With an onfailure argument, only a failure of the load itself returns that value; it is
        // recognised by the message prefix "LOAD failed". An error raised by the loaded code still
        // propagates.
        if (a.size() == 2) {
            try {
                return in.load(path);
            } catch (const LispError& e) {
                if (!e.text.startsWith("LOAD failed")) throw;
                return a[1];  // the onfailure value
            }
        }
        return in.load(path);
    });

    in.defineFunction("PRINC", [](Interpreter& in, Args& a) { return princ(in, a, false); });
    in.defineFunction("PRIN1", [](Interpreter& in, Args& a) { return princ(in, a, true); });
    // Writes a newline before the value and a space after it; PRINC and PRIN1 add neither.
    in.defineFunction("PRINT", [](Interpreter& in, Args& a) {
        needArgs(a, 0, 2);
        needNoFile(a);
        in.write("\n");
        if (a.empty()) return makeSymbol(in.intern(""));
        in.write(printValue(a[0], true) + " ");
        return a[0];
    });
    in.defineFunction("TERPRI", [](Interpreter& in, Args& a) {
        needArgs(a, 0, 0);
        in.write("\n");
        return Value{};
    });
    // Prints the same way as PRINC and PRIN1, but returns the text as a string instead of writing
    // it.
    in.defineFunction("VL-PRINC-TO-STRING", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        return makeString(printValue(a[0], false));
    });
    in.defineFunction("VL-PRIN1-TO-STRING", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        return makeString(printValue(a[0], true));
    });
}

}  // namespace lisp
