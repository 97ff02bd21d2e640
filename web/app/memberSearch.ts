import type { Participant } from '../records/trainingTypes';

/** Participants whose name (any letter case) or birth date contains the trimmed query; all for an empty one. */
export function searchParticipants<T extends Pick<Participant, 'name' | 'birthDate'>>(participants: readonly T[], query: string): T[] {
  const text = query.trim().toLowerCase();
  if (text === '') return [...participants];
  return participants.filter((p) => p.name.toLowerCase().includes(text) || (p.birthDate ?? '').includes(text));
}
