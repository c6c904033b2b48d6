-- Array sort: pseudo-random numbers, then an in-place quicksort.
local N = 200000
local data = {}
local function fill()
  local seed = 42
  for i = 0, N - 1 do
    seed = (seed * 16807) % 2147483647
    data[i] = seed
  end
end
local function quicksort(lo, hi)
  local i, j = lo, hi
  local pivot = data[(lo + hi) // 2]
  while i <= j do
    while data[i] < pivot do i = i + 1 end
    while data[j] > pivot do j = j - 1 end
    if i <= j then
      data[i], data[j] = data[j], data[i]
      i = i + 1
      j = j - 1
    end
  end
  if lo < j then quicksort(lo, j) end
  if i < hi then quicksort(i, hi) end
end
local function check()
  local bad = 0
  for i = 1, N - 1 do
    if data[i - 1] > data[i] then bad = bad + 1 end
  end
  return bad
end
local t0 = os.clock()
fill()
quicksort(0, N - 1)
local r = string.format("%d:%d:%d", check(), data[0], data[N - 1])
local t = os.clock() - t0
print(string.format("result=%s time=%.6f", r, t))
