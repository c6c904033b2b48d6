-- Counting loops: for and while with additions.
local function countFor(n)
  local s = 0
  for i = 1, n do s = s + i end
  return s
end
local function countWhile(n)
  local i, s = 0, 0
  while i < n do
    i = i + 1
    s = s + i % 7
  end
  return s
end
local t0 = os.clock()
local r = countFor(10000000) + countWhile(5000000)
local t = os.clock() - t0
print(string.format("result=%d time=%.6f", r, t))
