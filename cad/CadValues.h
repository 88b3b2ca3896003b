#pragma once
// The plain-value rules of CadObject shared by both transports.
#include <QList>
#include <QVariant>

// A QList<double>, or a list of numbers, as the elements of a point;
// CadError BadReply for anything else.
QList<double> pointOfPlainValue(const QVariant& value);

// A string ends at U+0000 on the way to a CAD (a D-Bus string, a BSTR read
// as a C string), so the rest of a text would be lost: a blank stands for it,
// as the DXF file has blanks for control characters. Other values as they are.
QVariant withoutNulls(const QVariant& value);
