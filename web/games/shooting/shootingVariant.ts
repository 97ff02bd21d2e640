// The two faces of the shooting game: the cannon on the outdoor range and the
// paintball marker indoors. Everything that differs by scene in the game
// component (words, flight time) lives here.

export type ShootingScene = 'cannon' | 'paintball';

/** How long a shot takes from the muzzle to its target. */
export const shotFlightMs: Readonly<Record<ShootingScene, number>> = { cannon: 620, paintball: 430 };

export const shootingName: Readonly<Record<ShootingScene, string>> = { cannon: '大炮射击', paintball: '彩弹射击' };

/** Shown the moment a perfect shot leaves the gun. */
export const shotLeavingText: Readonly<Record<ShootingScene, string>> = { cannon: '炮弹发射', paintball: '彩弹发射' };

/** Shown when a perfect shot lands. */
export const shotArrivingText: Readonly<Record<ShootingScene, string>> = { cannon: '正中靶心', paintball: '彩弹命中' };

/** The scene to play; anything but the paintball scene plays the cannon. */
export function shootingSceneOf(value: unknown): ShootingScene {
  return value === 'paintball' ? 'paintball' : 'cannon';
}
