#pragma once

#include <QByteArray>

namespace tarnwick {

// `utf8` with a backslash before every "$" that md4c would open inline math with where GitHub's
// rules see a dollar sign: the formula starts or ends with white space, or its closing "$" is
// followed by a digit ("$5 or $10", "$5–$10"). Display math ("$$") and code are left alone.
QByteArray withMoneyDollarsEscaped(const QByteArray& utf8);

} // namespace tarnwick
