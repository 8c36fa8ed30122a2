// The game's clock: the milliseconds each side has left, the side whose
// clock runs (null when none does) and since when, with the increment that
// each move earns.
export function newClock(ms, increment, running) {
  return { w: ms, b: ms, increment, running, since: performance.now() };
}

export function timeLeft(clock, side) {
  return clock[side] - (clock.running === side ? performance.now() - clock.since : 0);
}

// The side to move has moved: it gets its increment, `next` starts.
export function pressClock(clock, next) {
  if (!clock.running) return;
  const now = performance.now();
  clock[clock.running] += clock.increment - (now - clock.since);
  clock.running = next;
  clock.since = now;
}

export function haltClock(clock) {
  if (!clock.running) return;
  clock[clock.running] -= performance.now() - clock.since;
  clock.running = null;
}

export function startClockOf(clock, side) {
  haltClock(clock);
  clock.running = side;
  clock.since = performance.now();
}

export function clockText(ms) {
  const s = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}
