import type { Gender, Participant } from './trainingTypes';

/** A new participant, not yet stored; the next load adds `notes` and `archived`. */
export function newParticipant(
  name: string,
  birthDate: string | null | undefined,
  gender: Gender = 'unspecified',
  accountId: string,
): Participant {
  const at = new Date().toISOString();
  const participant: Record<string, unknown> = { id: crypto.randomUUID(), accountId, name: name.trim() };
  if (birthDate) participant.birthDate = birthDate;
  participant.gender = gender;
  participant.createdAt = at;
  participant.updatedAt = at;
  return participant as Participant;
}

/** Whole years since a YYYY-MM-DD birth date, counted in local calendar days. */
export function ageFromBirthDate(birthDate: string | null | undefined, now: Date = new Date()): number | undefined {
  if (!birthDate) return undefined;
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(birthDate);
  if (!match) return undefined;
  // Read the parts as a local date: parsing the text would give UTC midnight.
  const born = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  if (Number.isNaN(born.getTime())) return undefined;
  let age = now.getFullYear() - born.getFullYear();
  const monthNow = now.getMonth();
  const monthBorn = born.getMonth();
  if (monthNow < monthBorn || (monthNow === monthBorn && now.getDate() < born.getDate())) age -= 1;
  return age;
}
