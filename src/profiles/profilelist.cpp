/*
 * Guards one process-wide optional list with a mutex; callers get a copy, so a change counts only
 * once it is set back.
 */
#include "profilelist.h"

ProfileList *ProfileList::instance()
{
    static ProfileList *const list = new ProfileList; // lives until the process ends
    return list;
}

std::optional<QVariantList> ProfileList::myDreamBoxList() const
{
    QMutexLocker lock(&m_mutex);
    return m_myDreamBoxList;
}

void ProfileList::setMyDreamBoxList(const std::optional<QVariantList> &value)
{
    QMutexLocker lock(&m_mutex);
    m_myDreamBoxList = value;
}
