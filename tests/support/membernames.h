#pragma once
// Themes, add-ins and tests find a window's control by the name of the member that holds it; the
// members of an array share the array's name and tell their place by the "index" property.
#include <QObject>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

namespace testsupport {

inline void expectMembersNamed(const QObject *window, std::initializer_list<std::pair<const QObject *, const char *>> members)
{
    for (const auto &[control, name] : members) {
        const QList<QObject *> found = window->findChildren<QObject *>(QLatin1String(name));
        EXPECT_TRUE(found.contains(const_cast<QObject *>(control))) << name;
        if (found.size() > 1)
            EXPECT_TRUE(control->property("index").isValid()) << name << " has no index";
    }
}
}
