// The copy sound. One audio element per player, so a play while it still
// sounds neither restarts nor overlaps it.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { playableSource } from '../../platform/media';
import { Icon, type IconProps } from './Icon';

export interface SoundPlayerHandle {
  play: () => void;
}

export const COPY_SOUND = '/assets/copy-BoPYQlNr.mp3';

export const soundSource = (src?: string) => (!src || src === 'copy' ? COPY_SOUND : src);

export interface SoundPlayerProps {
  hiddenIcon?: boolean;
  src?: string;
  iconProps?: Partial<IconProps>;
}

export const SoundPlayer = forwardRef<SoundPlayerHandle, SoundPlayerProps>(function SoundPlayer(
  { hiddenIcon, src, iconProps },
  ref,
) {
  const audio = useRef<HTMLAudioElement>(null);
  const wanted = soundSource(src);
  const [source, setSource] = useState<string>();
  useEffect(() => {
    let live = true;
    playableSource(wanted).then(
      (s) => live && setSource(s),
      () => live && setSource(undefined),
    );
    return () => {
      live = false;
    };
  }, [wanted]);
  const play = () => {
    const el = audio.current;
    if (!el || !source) return;
    if (el.getAttribute('src') !== source) el.src = source;
    // play() on a sounding element does nothing.
    el.play().catch(() => release());
  };
  // Once sounded it gives its source up again: a data: source stays
  // "loading" after it ended too.
  const release = () => {
    const el = audio.current;
    if (!el || el.getAttribute('src') === null) return;
    el.removeAttribute('src');
    el.load();
  };
  useImperativeHandle(ref, () => ({ play }));
  return (
    <>
      <Icon {...iconProps} name="i-iconamoon:volume-up-light" hoverable hidden={!!hiddenIcon} onClick={play} />
      {/* Given its source at the first play: a loaded element keeps a media
          pipeline (decoder, sound server connection, threads) in the page
          process, and one holding a data: source it may not load stays
          "loading", its progress timer waking the process every 350 ms. */}
      <audio ref={audio} data-src={wanted} preload="none" onEnded={release} />
    </>
  );
});
