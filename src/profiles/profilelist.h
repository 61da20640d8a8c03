#pragma once

#include <QMutex>
#include <QVariantList>
#include <optional>

// The receiver profiles in memory (myDreamBoxList): what the profile store loads and writes back
// and the receiver list and settings screens show and change. One instance per process
// (instance()); none until the list is first loaded. Read and written whole under one lock.
class ProfileList
{
public:
    static ProfileList *instance();

    std::optional<QVariantList> myDreamBoxList() const;
    void setMyDreamBoxList(const std::optional<QVariantList> &value);

private:
    ProfileList() = default;

    mutable QMutex m_mutex;
    std::optional<QVariantList> m_myDreamBoxList;
};
