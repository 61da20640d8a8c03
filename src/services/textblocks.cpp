#include "textblocks.h"

#include <algorithm>

QString TextBlocks::add(QStringView text)
{
    const qsizetype need = text.size() + 1; // with its null
    if (text.isEmpty() || need > BlockChars / 8)
        return text.toString(); // a long text gets an allocation of its own
    if (!m_block.d_ptr() || m_block.constAllocatedCapacity() - m_used < need) {
        m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(BlockChars));
        Q_CHECK_PTR(m_block.data());
        m_used = 0;
    }
    char16_t *at = m_block.data() + m_used;
    std::copy_n(text.utf16(), text.size(), at);
    at[text.size()] = u'\0';
    m_used += need;
    // The text's own reference to the block; it releases it like any QString.
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), at, text.size()));
}
