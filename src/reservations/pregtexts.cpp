/*
 * Translates one-character status codes into the texts staff see. Apart from TakeFlagText, each
 * function hands its own table to lookUp, which compares entry by entry and falls back to the
 * code.
 */
#include "reservations/pregtexts.h"

#include <initializer_list>
#include <utility>

namespace reservations {

namespace {
using Texts = std::initializer_list<std::pair<const char *, const char *>>;

QString lookUp(const QString &code, Texts texts)
{
    for (const auto &[c, text] : texts)
        if (code == QLatin1String(c))
            return QString::fromUtf8(text);
    return code;
}
}

QString PregFlagText(const QString &code)
{
    return lookUp(code, {{"0", "申请中"}, {"1", "已到书"}, {"2", "取消"}, {"3", "自助取消"}, {"5", "直接外借取消"}});
}

QString PregArriDealText(const QString &code)
{
    return lookUp(code, {{"0", "待借"}, {"1", "已借出"}, {"2", "已取消"}});
}

// There is no fallback to the code here: anything but "1", an empty flag included, reads as
// arrived.
QString TakeFlagText(const QString &code)
{
    return code == QLatin1String("1") ? QStringLiteral("运送中") : QStringLiteral("已到馆");
}

QString RelegateFlagText(const QString &code)
{
    return lookUp(code, {{"0", "申请中"}, {"1", "已划到"}, {"2", "取消"}, {"3", "自助取消"}, {"4", "未找到取消"},
                         {"5", "直接外借取消"}});
}

// Differs from RelegateFlagText in two codes: "1" has another wording, and "4" has no text, so the
// list shows "4".
QString RelegateFlagShelfText(const QString &code)
{
    return lookUp(code, {{"0", "申请中"}, {"1", "已到书"}, {"2", "取消"}, {"3", "自助取消"}, {"5", "直接外借取消"}});
}

QString RelegateEndFlagText(const QString &code)
{
    return lookUp(code, {{"1", "划到"}, {"2", "交接"}, {"3", "借出"}, {"4", "还回"}, {"5", "回库"}, {"6", "还书划到"},
                         {"7", "超期删除"}, {"8", "异馆直接还回"}});
}
}
