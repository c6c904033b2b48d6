#pragma once
// The nice value of the program's process while the channel host runs at high
// priority: raised for the high-priority driver mode and given back afterwards.
// Without the right to raise it the process keeps its priority; the mode works anyway,
// so a refusal is no error here.
class ProcessNice {
public:
    // Notes the present value, then asks for `nice` when that is higher priority.
    void raiseTo(int nice);
    // Back to the value noted; nothing when not raised.
    void restore();
    bool raised() const { return m_raised; }

private:
    int m_normal = 0;
    bool m_raised = false;
};
