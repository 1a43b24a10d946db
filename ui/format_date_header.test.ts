import { afterAll, describe, expect, it } from "vitest";
import { formatDateHeader } from "./format_date_header.ts";

const zone = process.env.TZ;
afterAll(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

// Zones on both sides of UTC: reading the date as UTC midnight would shift the weekday in one of them.
describe.each(["America/Los_Angeles", "UTC", "Pacific/Kiritimati"])("formatDateHeader in %s", (timeZone) => {
  it.each([
    ["2024-05-01", "2024-05-01 Wed"],
    ["2024-02-29", "2024-02-29 Thu"],
    ["2024-03-31", "2024-03-31 Sun"],
    ["2024-10-27", "2024-10-27 Sun"],
    ["0024-05-01", "0024-05-01 Wed"],
    ["2024-13-01", "2024-13-01"],
    ["2023-02-29", "2023-02-29"],
    ["2024-00-10", "2024-00-10"],
  ])("%s reads %s", (date, header) => {
    process.env.TZ = timeZone;
    expect(formatDateHeader(date)).toBe(header);
  });
});
