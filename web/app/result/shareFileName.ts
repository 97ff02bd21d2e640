// The share card's file name.
import { fileNamePart } from '../../host/fileName';

/** A text usable as part of a file name: reserved and control characters become "_", at most 48 UTF-16 units. */
export const sanitizeFileName = fileNamePart;

/** "{name}-{game}-{M}月{D}日.png", from the round's local start date. */
export function shareCardFileName(participantName: string, gameName: string, startedAt: string): string {
  const day = new Date(startedAt);
  return `${sanitizeFileName(participantName)}-${gameName}-${day.getMonth() + 1}月${day.getDate()}日.png`;
}
