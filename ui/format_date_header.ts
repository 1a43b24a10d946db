const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

/** "2024-05-01 Wed": the date and the weekday of that calendar day; the date alone when it names no day. */
export function formatDateHeader(date: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/u.exec(date);
  if (!match) return date;
  const [year, month, day] = match.slice(1).map(Number) as [number, number, number];
  // Local midnight of the day itself, so no time zone shifts it to a neighbour.
  const midnight = new Date(year, month - 1, day);
  midnight.setFullYear(year);
  const real = midnight.getFullYear() === year && midnight.getMonth() === month - 1 && midnight.getDate() === day;
  return real ? `${date} ${WEEKDAYS[midnight.getDay()]}` : date;
}
