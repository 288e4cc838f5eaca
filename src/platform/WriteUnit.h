#pragma once

#include "platform/ModelContext.h"
#include "platform/StoreError.h"

#include <exception>
#include <utility>

namespace korvane {

/// Work that reads rows in order to change them, as one unit against every other connection: the
/// store's write lock is taken before the first read (another writer waits for it, up to the
/// connection's busy time-out) and held until `commit`. Inside the unit the context remembers what
/// it reads, so an update writes only the attributes that changed; the copies go with the unit.
/// A unit opened while another is open on the context joins it: the outermost commits, and when a
/// joined unit ends without commit, the whole unit is rolled back.
class WriteUnit
{
public:
    /// Throws StoreError when the lock cannot be had.
    explicit WriteUnit(ModelContext& context)
        : m_context(context)
    {
        m_context.beginWriteUnit();
    }

    /// A unit left without `commit` is rolled back, saves made in it included, and the context
    /// forgets its pending changes: nothing of it is written by a later save.
    ~WriteUnit()
    {
        if (!m_ended) {
            m_context.endWriteUnit(false);
        }
    }

    WriteUnit(const WriteUnit&) = delete;
    WriteUnit& operator=(const WriteUnit&) = delete;

    /// Makes what the unit saved lasting and tells the store's observers; throws StoreError, with
    /// nothing of the unit written, when it cannot.
    void commit()
    {
        m_ended = true;
        m_context.endWriteUnit(true);
    }

    /// Runs `change` and saves what it left pending, in one unit. When either throws, nothing is
    /// written, the context forgets the change, and the failure is thrown on.
    template <class Change>
    static void apply(ModelContext& context, Change&& change)
    {
        try {
            WriteUnit unit(context);
            try {
                std::forward<Change>(change)(context);
                context.save();
                unit.commit();
            } catch (const StoreError& failure) {
                // Before the unit ends, so that a unit this one joined fails for this reason.
                context.failUnit(failure.reason());
                throw;
            } catch (const std::exception& failure) {
                context.failUnit(failure.what());
                throw;
            }
        } catch (...) {
            context.rollback();
            throw;
        }
    }

    /// `apply` for a caller that only needs to know whether the change was saved: false, with the
    /// change forgotten, when it was not. Inside a unit the failure fails that unit, with its reason.
    template <class Change>
    static bool applyOrForget(ModelContext& context, Change&& change)
    {
        try {
            apply(context, std::forward<Change>(change));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    ModelContext& m_context;
    bool m_ended = false;
};

} // namespace korvane
